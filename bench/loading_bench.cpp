// Decoding a JPS into a packed DIB against the library's bare decoding of the
// same file: the sink's row store, the BGR swap and the bottom-up block are
// the only extra work, and must stay within 20 % of the decoding itself.
#include <string.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/photo_fixture.h"
#include "loading/picture.h"
#include "support/temp_dir.h"

namespace {

struct Size {
    int width, height;
};
const Size kSizes[] = {{1280, 480}, {3840, 1080}, {7168, 2016}};

std::map<int, std::string> gFiles;  // by width

std::string Fixture(int width) { return gFiles.at(width); }

void BM_LoadJpsAsDib(benchmark::State& state) {
    std::string path = Fixture(int(state.range(0)));
    for (auto _ : state) {
        PackedDib dib = LoadJpsAsDib(path.c_str());
        benchmark::DoNotOptimize(dib);
        FreePackedDib(dib);
    }
}

void BM_BareDecode(benchmark::State& state) {
    std::string path = Fixture(int(state.range(0)));
    for (auto _ : state) bench::BareDecode(path);
}

// Each size's baseline and load run one after the other, so that the ratio
// of their fastest repetitions compares runs taken close together; the
// machine is shared, and the fastest of several repetitions is the one
// least disturbed by other work.
void RegisterSizes() {
    for (const Size& s : kSizes) {
        benchmark::RegisterBenchmark("BM_BareDecode", BM_BareDecode)
            ->Arg(s.width)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5);
        benchmark::RegisterBenchmark("BM_LoadJpsAsDib", BM_LoadJpsAsDib)
            ->Arg(s.width)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5);
    }
}

// Enough pairs for a steady median: at least 21, and about two seconds of
// work, so that the small picture is not judged on a handful of
// milliseconds of a busy machine. Always odd, so the median is one pair.
int PairRounds(double pairSeconds) {
    int rounds = int(2.0 / pairSeconds);
    if (rounds < 21) rounds = 21;
    return rounds | 1;
}

double Seconds(void (*work)(const std::string&), const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    work(path);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LoadOnce(const std::string& path) { FreePackedDib(LoadJpsAsDib(path.c_str())); }

// The first load in a fresh process, before the heap holds anything it
// could reuse (the parent's heap still holds the memory the fixtures were
// made in), against the bare decoding once that is warm: its own first run
// would charge the library's start-up to the baseline. Prints the ratio.
int FirstLoadChild(const std::string& path) {
    bench::BareDecode(path);
    double bare[3];
    for (double& b : bare) b = Seconds(bench::BareDecode, path);
    std::sort(bare, bare + 3);
    double load = Seconds(LoadOnce, path);
    printf("%.6f\n", load / bare[1]);
    return 0;
}

// The median over several fresh processes: one first load is one sample.
double FirstLoadRatio(const char* self, const Size& size) {
    std::vector<double> ratios;
    for (int i = 0; i < 5; ++i) {
        double ratio = 0;
        if (sscanf(bench::RunSelf(self, "--first-child=" + Fixture(size.width)).c_str(), "%lf", &ratio) == 1)
            ratios.push_back(ratio);
    }
    if (ratios.empty()) return -1;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// Runs in a fresh process whose peak resident size is reset first, so that
// the peak is this one load.
int PeakChild(const char* path) {
    bench::ResetPeakRss();
    long before = bench::StatusKiB("VmRSS");
    PackedDib dib = LoadJpsAsDib(path);
    long after = bench::StatusKiB("VmHWM");
    FreePackedDib(dib);
    printf("%ld %ld\n", before, after);
    return dib ? 0 : 1;
}

void ReportPeakMemory(const char* self, const Size& size) {
    std::string output = bench::RunSelf(self, "--peak-child=" + Fixture(size.width));
    long before = 0, after = 0;
    int fields = sscanf(output.c_str(), "%ld %ld", &before, &after);
    if (fields != 2) {
        printf("peak memory: child failed\n");
        return;
    }
    double picture = double(size.width) * size.height * 3 / (1024.0 * 1024.0);
    double grown = (after - before) / 1024.0;
    printf(
        "peak memory loading %dx%d: %.1f MiB above the process at rest (%.1f MiB peak); target %.1f MiB (2 x %.1f + 16)\n",
        size.width, size.height, grown, after / 1024.0, 2 * picture + 16, picture);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strncmp(argv[1], "--peak-child=", 13) == 0) return PeakChild(argv[1] + 13);
    if (argc == 2 && strncmp(argv[1], "--first-child=", 14) == 0) return FirstLoadChild(argv[1] + 14);

    ovtest::TempDir folder;
    for (const Size& s : kSizes) {
        std::string name = "photo" + std::to_string(s.width) + ".jps";
        gFiles[s.width] = bench::WritePhotoJpeg(folder.file(name), s.width, s.height);
    }

    std::map<int, double> firstRatio;
    for (const Size& s : kSizes) firstRatio[s.width] = FirstLoadRatio(argv[0], s);

    RegisterSizes();
    benchmark::Initialize(&argc, argv);
    bench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (const Size& s : kSizes) {
        std::string arg = "/" + std::to_string(s.width);
        std::string path = Fixture(s.width);
        int rounds = PairRounds(Seconds(LoadOnce, path) + Seconds(bench::BareDecode, path));
        bench::Ratios turns =
            bench::InterleavedRatios([&] { LoadOnce(path); }, [&] { bench::BareDecode(path); }, rounds);
        printf(
            "ratio LoadJpsAsDib / bare decode %dx%d: %.3f median of %d taken in turns, %.3f fastest of them, "
            "%.3f fastest repetitions (target <= 1.20)\n",
            s.width, s.height, turns.median, rounds, turns.fastest,
            reporter.ratio("BM_LoadJpsAsDib" + arg, "BM_BareDecode" + arg));
        printf("ratio first load %dx%d: %.3f median of 5 fresh processes\n", s.width, s.height, firstRatio[s.width]);
    }
    ReportPeakMemory(argv[0], kSizes[2]);
    benchmark::Shutdown();
    return 0;
}
