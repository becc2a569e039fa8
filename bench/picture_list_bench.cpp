// Building the picture list of a folder of 10,000 files (the viewer's count
// pass and fill pass over "*.jps" and "*.bmp", and the sort) against the floor
// any program pays for the same list: one readdir over the folder keeping the
// names that end in .jps or .bmp without regard to case, and a qsort of them
// with a case-insensitive compare. Target: at most twice the floor.
#include <benchmark/benchmark.h>

#include "baseline_ratio.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>
#include <string>

#include "bench/photo_fixture.h"
#include "platform/kernel/folder_snapshot.h"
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
        // A folder that changed a moment ago is read afresh by every search
        // (its times may not show a change within the same clock tick); the
        // viewer's folder has long settled when it starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
};

Folder& Shared() {
    static Folder folder;
    return folder;
}

bool IsPictureName(const char* name) {
    size_t length = strlen(name);
    return length >= 4 && (strcasecmp(name + length - 4, ".jps") == 0 || strcasecmp(name + length - 4, ".bmp") == 0);
}

int CompareNames(const void* a, const void* b) { return strcasecmp(*(char* const*)a, *(char* const*)b); }

// The floor: what a program that lists the folder itself must spend.
size_t ReaddirAndSort(const std::string& folder) {
    std::vector<char*> names;
    DIR* listing = opendir(folder.c_str());
    while (struct dirent* entry = listing ? readdir(listing) : nullptr)
        if (IsPictureName(entry->d_name)) names.push_back(strdup(entry->d_name));
    if (listing) closedir(listing);
    qsort(names.data(), names.size(), sizeof(char*), CompareNames);
    benchmark::DoNotOptimize(names.data());
    for (char* name : names) free(name);
    return names.size();
}

// Each build reads the folder afresh, as the viewer's one build at start-up
// does: the kept reading of the previous build is dropped.
void BuildList(const std::string& windowsFolder) {
    ov::ForgetFolderSnapshots();
    BuildFolderList(windowsFolder.c_str());
    benchmark::DoNotOptimize(PictureList.entries);
}

void BM_ReaddirSortFloor(benchmark::State& state) {
    const std::string& folder = Shared().dir.path();
    size_t matches = 0;
    for (auto _ : state) matches = ReaddirAndSort(folder);
    state.counters["matches"] = double(matches);
}

void BM_BuildFolderList(benchmark::State& state) {
    const std::string& folder = Shared().windowsPath;
    for (auto _ : state) {
        BuildList(folder);
    }
    state.counters["entries"] = double(PictureList.count);
    FreePictureList();
}

BENCHMARK(BM_ReaddirSortFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFolderList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::BaselineRatioReporter reporter("BM_ReaddirSortFloor", "BM_BuildFolderList",
                                          "readdir and qsort (target <= 2)");
    return bench::RunBenchmarks(argc, argv, reporter, [] {
        const Folder& folder = Shared();
        bench::Ratios turns = bench::InterleavedRatios([&] { BuildList(folder.windowsPath); },
                                                       [&] { ReaddirAndSort(folder.dir.path()); }, 20);
        FreePictureList();
        std::printf(
            "ratio list building / readdir and qsort: %.2f median of 20 taken in turns, %.2f fastest of "
            "them (target <= 2)\n",
            turns.median, turns.fastest);
    });
}
