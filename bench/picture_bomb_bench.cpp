// Refusing a picture bomb: a JPS of a few hundred bytes whose frame header
// claims 65500 x 65500 pixels. The refusal must take well under a second
// and no more than 16 MiB above the process at rest.
#include <string.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/photo_fixture.h"
#include "loading/picture.h"
#include "support/image.h"
#include "support/temp_dir.h"

namespace {

std::string gBomb;

std::string WriteBomb(const std::string& path) {
    std::string bytes = ovtest::WriteJpeg("", ovtest::Image(16, 16, 0x808080));
    size_t frame = bytes.find("\xFF\xC0");
    if (frame != std::string::npos) {
        for (size_t at : {frame + 5, frame + 7}) {  // height, then width
            bytes[at] = char(0xFF);
            bytes[at + 1] = char(0xDC);
        }
    }
    ovtest::WriteFile(path, bytes);
    return path;
}

void BM_RefusePictureBomb(benchmark::State& state) {
    for (auto _ : state) {
        PackedDib dib = LoadJpsAsDib(gBomb.c_str());
        if (dib) state.SkipWithError("the picture bomb was decoded");
        FreePackedDib(dib);
    }
}

// In a fresh process whose peak resident size is reset first.
int PeakChild(const char* path) {
    bench::ResetPeakRss();
    long before = bench::StatusKiB("VmRSS");
    auto start = std::chrono::steady_clock::now();
    PackedDib dib = LoadJpsAsDib(path);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    long after = bench::StatusKiB("VmHWM");
    FreePackedDib(dib);
    printf("%ld %ld %.3f\n", before, after, ms);
    return dib ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strncmp(argv[1], "--peak-child=", 13) == 0) return PeakChild(argv[1] + 13);

    ovtest::TempDir folder;
    gBomb = WriteBomb(folder.file("bomb.jps"));
    benchmark::RegisterBenchmark("BM_RefusePictureBomb", BM_RefusePictureBomb)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    long before = 0, after = 0;
    double ms = 0;
    std::string output = bench::RunSelf(argv[0], "--peak-child=" + gBomb);
    if (sscanf(output.c_str(), "%ld %ld %lf", &before, &after, &ms) == 3)
        printf(
            "refusing a %zu-byte 65500x65500 JPS, first in a fresh process: %.3f ms, %.1f MiB above the "
            "process at rest (target well under 1000 ms, at most 16 MiB)\n",
            ovtest::ReadFile(gBomb).size(), ms, (after - before) / 1024.0);
    else
        printf("peak memory: child failed\n");
    benchmark::Shutdown();
    return 0;
}
