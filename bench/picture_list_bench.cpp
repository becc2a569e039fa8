// Building the picture list of a folder of 10,000 files: the viewer's count
// pass, fill pass and sort against the floor of the two directory searches
// of one search each for "*.jps" and "*.bmp". The list searches twice (a
// count pass sizes the array, a fill pass copies the names), so a ratio
// near 2 means copying and sorting the names costs next to nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/kernel/paths.h"
#include "shell/viewer.h"
#include "support/temp_dir.h"

namespace {

constexpr int kFiles = 10000;

struct Folder {
    ovtest::TempDir dir;
    std::string windowsPath;
    Folder() {
        // Names out of order and in both cases, with files the viewer ignores.
        const char* extensions[] = {".jps", ".BMP", ".bmp", ".txt"};
        for (int i = 0; i < kFiles; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%c-shot-%05d%s", "Zamb"[i % 4], (i * 7919) % kFiles, extensions[i % 4]);
            ovtest::WriteFile(dir.file(name), "x");
        }
        windowsPath = ov::ToWindowsPath(dir.path());
    }
};

Folder& Shared() {
    static Folder folder;
    return folder;
}


void BM_SearchFloor(benchmark::State& state) {
    const std::string& folder = Shared().windowsPath;
    long matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const char* pattern : {"\\*.jps", "\\*.bmp"}) {
            WIN32_FIND_DATAA found;
            HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
            if (search == INVALID_HANDLE_VALUE) continue;
            do {
                ++matches;
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = double(matches);
}

void BM_BuildFolderList(benchmark::State& state) {
    const std::string& folder = Shared().windowsPath;
    for (auto _ : state) {
        BuildFolderList(folder.c_str());
        benchmark::DoNotOptimize(PictureList.entries);
    }
    state.counters["entries"] = double(PictureList.count);
    FreePictureList();
}

BENCHMARK(BM_SearchFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFolderList)->Unit(benchmark::kMillisecond);

// Prints list building over the floor once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            double seconds = run.GetAdjustedRealTime();
            if (run.benchmark_name() == "BM_SearchFloor") floor_ = seconds;
            if (run.benchmark_name() == "BM_BuildFolderList" && floor_ > 0)
                std::printf("list building / search floor: %.2f\n", seconds / floor_);
        }
    }

private:
    double floor_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
