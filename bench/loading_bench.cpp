// Decoding a JPS into a packed DIB against the library's bare decoding of the
// same file: the sink's row store, the BGR swap and the bottom-up block are
// the only extra work, and must stay within 20 % of the decoding itself.
#include <string.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/photo_fixture.h"
#include "loading/picture.h"
#include "platform/kernel/process_heap.h"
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
    for (auto _ : state)
        bench::BareDecode(path);
}

void SizeArgs(benchmark::internal::Benchmark* b) {
    for (const Size& s : kSizes)
        b->Arg(s.width);
    // The machine is shared: the fastest of several repetitions is the one
    // least disturbed by other work.
    b->Unit(benchmark::kMillisecond)->Repetitions(5);
}
BENCHMARK(BM_BareDecode)->Apply(SizeArgs);
BENCHMARK(BM_LoadJpsAsDib)->Apply(SizeArgs);

double Seconds(void (*work)(const std::string&), const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    work(path);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LoadOnce(const std::string& path) { FreePackedDib(LoadJpsAsDib(path.c_str())); }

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
    printf("peak memory loading %dx%d: %.1f MiB above the process at rest (%.1f MiB peak); target %.1f MiB (2 x %.1f + 16)\n",
           size.width, size.height, grown, after / 1024.0, 2 * picture + 16, picture);
}

}  // namespace

int main(int argc, char** argv) {
    // The heap policy the viewer runs with, in the children too.
    ov::ConfigureProcessHeap();
    if (argc == 2 && strncmp(argv[1], "--peak-child=", 13) == 0)
        return PeakChild(argv[1] + 13);

    ovtest::TempDir folder;
    for (const Size& s : kSizes) {
        std::string name = "photo" + std::to_string(s.width) + ".jps";
        gFiles[s.width] = bench::WritePhotoJpeg(folder.file(name), s.width, s.height);
    }

    // The first load in a fresh process, before any heap has been reused.
    std::map<int, double> firstRatio;
    for (const Size& s : kSizes) {
        double bare = Seconds(bench::BareDecode, Fixture(s.width));
        double load = Seconds(LoadOnce, Fixture(s.width));
        firstRatio[s.width] = load / bare;
    }

    benchmark::Initialize(&argc, argv);
    bench::FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (const Size& s : kSizes) {
        std::string arg = "/" + std::to_string(s.width);
        std::string path = Fixture(s.width);
        bench::Ratios turns = bench::InterleavedRatios([&] { LoadOnce(path); }, [&] { bench::BareDecode(path); }, 20);
        printf("ratio LoadJpsAsDib / bare decode %dx%d: %.3f median of 20 taken in turns, %.3f fastest of them, "
               "%.3f fastest repetitions (target <= 1.20)\n",
               s.width, s.height, turns.median, turns.fastest,
               reporter.ratio("BM_LoadJpsAsDib" + arg, "BM_BareDecode" + arg));
        printf("ratio first load %dx%d: %.3f\n", s.width, s.height, firstRatio[s.width]);
    }
    ReportPeakMemory(argv[0], kSizes[2]);
    benchmark::Shutdown();
    return 0;
}
