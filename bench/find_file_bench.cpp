// Directory search over a picture folder of 10,000 files: FindFirstFileA /
// FindNextFileA for "*.jps" against the floor a POSIX program pays for the
// same answer (one readdir pass, a case-folded match, one fstatat for each
// match). The printed ratio is search time over that floor. Every search
// reads the folder afresh, as the first search of a folder does: the layer
// would otherwise reuse the reading of a settled folder.
#include <benchmark/benchmark.h>

#include "baseline_ratio.h"
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/kernel/folder_snapshot.h"
#include "platform/kernel/paths.h"
#include "platform/win32.h"
#include "support/temp_dir.h"

namespace {

constexpr int kFiles = 10000;

struct Folder {
    ovtest::TempDir dir;
    Folder() {
        // Mixed like a real folder: pictures of both kinds in both cases, and
        // files the viewer ignores.
        const char* extensions[] = {".jps", ".JPS", ".bmp", ".txt"};
        for (int i = 0; i < kFiles; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "picture-%05d%s", i, extensions[i % 4]);
            ovtest::WriteFile(dir.file(name), "x");
        }
    }
};

Folder& Shared() {
    static Folder folder;
    return folder;
}

void BM_ReaddirFloor(benchmark::State& state) {
    const std::string& path = Shared().dir.path();
    long matches = 0;
    for (auto _ : state) {
        matches = 0;
        int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        DIR* dir = fdopendir(dup(fd));
        while (struct dirent* entry = readdir(dir)) {
            if (fnmatch("*.jps", entry->d_name, FNM_CASEFOLD) != 0) continue;
            struct stat info;
            if (fstatat(fd, entry->d_name, &info, 0) == 0) ++matches;
        }
        closedir(dir);
        close(fd);
    }
    state.counters["matches"] = double(matches);
}

void BM_FindFiles(benchmark::State& state) {
    std::string pattern = ov::ToWindowsPath(Shared().dir.file("*.jps"));
    long matches = 0;
    for (auto _ : state) {
        matches = 0;
        ov::ForgetFolderSnapshots();
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(pattern.c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                ++matches;
            } while (FindNextFileA(find, &data));
            FindClose(find);
        }
        benchmark::DoNotOptimize(data);
    }
    state.counters["matches"] = double(matches);
}

}  // namespace

BENCHMARK(BM_ReaddirFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFiles)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::BaselineRatioReporter reporter("Floor", "", "the readdir floor over " + std::to_string(kFiles) + " files");
    return bench::RunBenchmarks(argc, argv, reporter);
}
