// A console reporter that, once a benchmark and its baseline have both run,
// prints the benchmark's time over the baseline's on a line of its own, and
// the main() every benchmark program here shares.
#ifndef BENCH_BASELINE_RATIO_H
#define BENCH_BASELINE_RATIO_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class BaselineRatioReporter : public benchmark::ConsoleReporter {
public:
    // Runs whose name holds `baseline` set the baseline; every later run
    // whose name holds `measured` (any other run when empty) is printed as
    // "NAME: RATIO x DESCRIPTION".
    BaselineRatioReporter(std::string baseline, std::string measured, std::string description,
                          const char* format = "%.2f")
        : baseline_(std::move(baseline)),
          measured_(std::move(measured)),
          description_(std::move(description)),
          format_(format) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Single runs, or the means of repetitions.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
            const std::string name = run.benchmark_name();
            const double seconds = run.GetAdjustedRealTime();
            if (name.find(baseline_) != std::string::npos) {
                baselineSeconds_ = seconds;
            } else if (baselineSeconds_ > 0 && (measured_.empty() || name.find(measured_) != std::string::npos)) {
                std::printf("%s: ", name.c_str());
                std::printf(format_, seconds / baselineSeconds_);
                std::printf(" x %s\n", description_.c_str());
            }
        }
    }

private:
    std::string baseline_;
    std::string measured_;
    std::string description_;
    const char* format_;
    double baselineSeconds_ = 0;
};

// `after` runs once the registered benchmarks are done.
inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter,
                         const std::function<void()>& after = {}) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (after) after();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

#endif
