// The viewer's start-up, headless: a fresh process showing one tiny picture
// and quitting at once, against an empty program linked with libjpeg (the
// least any viewer of JPEG files starts with), taken in turns. Prints the
// ratio (target <= 2) and how many shared libraries each maps.
//
// Usage: startup_bench [VIEWER]; VIEWER defaults to the one built here (the
// sdl device's module beside it is copied with it).
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/photo_fixture.h"
#include "support/image.h"
#include "support/paths.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRounds = 300;

struct Program {
    std::string path;
    std::vector<std::string> environment;
};

// Runs it to its end with its output dropped; its exit status, or -1.
int Run(const Program& program, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> strings = program.environment;
    strings.insert(strings.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = program.path;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The shared objects the dynamic loader mapped for one run, by its own
// account (LD_DEBUG=files, into STEM.PID): one "generating link map" line
// each.
int SharedLibraries(const Program& program, const ovtest::TempDir& work, const std::string& stem) {
    if (Run(program, {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + work.file(stem)}) != 0) return -1;
    int count = 0;
    DIR* dir = opendir(work.path().c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        if (std::string(entry->d_name).rfind(stem + ".", 0) != 0) continue;
        std::ifstream file(work.file(entry->d_name));
        std::string line;
        while (std::getline(file, line)) count += line.find("generating link map") != std::string::npos;
    }
    if (dir) closedir(dir);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string built = ovtest::BinaryDir() + "/src/oculview";
    const std::string viewer = argc > 1 ? argv[1] : built;
    const std::string baseline = ovtest::BinaryDir() + "/bench/empty_jpeg_program";
    if (!ovtest::FileExists(viewer) || !ovtest::FileExists(baseline)) {
        std::printf("start-up: skipped, build oculview and empty_jpeg_program first\n");
        return 0;
    }
    ovtest::TempDir folder, work;
    ovtest::CopyFile(viewer, folder.file("oculview"));
    const std::string module = viewer.substr(0, viewer.rfind('/') + 1) + "oculview-sdl.so";
    if (ovtest::FileExists(module)) ovtest::CopyFile(module, folder.file("oculview-sdl.so"));
    ovtest::WriteBmp24(folder.file("tiny.bmp"), ovtest::Image(64, 32, 0x3080C0));
    ovtest::WriteFile(work.file("script.txt"), "key ESCAPE\n");

    const Program program{folder.file("oculview"),
                          {"OCULVIEW_DEVICE=headless", "OCULVIEW_SCRIPT=" + work.file("script.txt"), "LANG=C",
                           "XDG_CONFIG_HOME=" + work.file("config"), "XDG_CONFIG_DIRS=" + work.file("xdg")}};
    const Program empty{baseline, {}};
    if (Run(program) != 0 || Run(empty) != 0) {
        std::printf("start-up: the viewer or the baseline did not run to its end\n");
        return 1;
    }
    bool ok = true;
    auto time = [&ok](const Program& p) { return [&ok, &p] { ok = Run(p) == 0 && ok; }; };
    double viewerMs = 1e30, emptyMs = 1e30;
    for (int i = 0; i < 20; ++i) {  // the files in the page cache, the timings of the fastest
        auto start = std::chrono::steady_clock::now();
        Run(program);
        auto middle = std::chrono::steady_clock::now();
        Run(empty);
        auto end = std::chrono::steady_clock::now();
        viewerMs = std::min(viewerMs, std::chrono::duration<double, std::milli>(middle - start).count());
        emptyMs = std::min(emptyMs, std::chrono::duration<double, std::milli>(end - middle).count());
    }
    bench::Ratios turns = bench::InterleavedRatios(time(program), time(empty), kRounds);
    if (!ok) {
        std::printf("start-up: a run failed\n");
        return 1;
    }
    std::printf(
        "start-up, headless, one 64x32 picture: viewer %.2f ms, empty program with libjpeg %.2f ms "
        "(fastest of 20)\n",
        viewerMs, emptyMs);
    std::printf("shared libraries mapped: viewer %d, empty program with libjpeg %d\n",
                SharedLibraries(program, work, "viewer-ld"), SharedLibraries(empty, work, "empty-ld"));
    std::printf(
        "ratio viewer / empty program with libjpeg: %.2f median of %d taken in turns, %.2f fastest "
        "(target <= 2)\n",
        turns.median, kRounds, turns.fastest);
    return 0;
}
