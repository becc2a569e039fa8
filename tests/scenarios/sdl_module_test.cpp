// SDL and the sdl device are a module beside the viewer's real file, loaded
// only when that device is used: a headless run maps no SDL library, and a
// module that cannot be loaded ends in the one line naming the headless
// device.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "scenarios/sdl_xvfb.h"
#include "support/image.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;
using ovtest::TempDir;

// The dynamic loader's account of every file the run mapped (LD_DEBUG),
// written into the work folder.
std::string LoadedFiles(const Scenario& s, const std::string& stem) {
    std::string files;
    const std::string folder = s.work("");
    DIR* dir = opendir(folder.c_str());
    if (!dir) return files;
    while (dirent* entry = readdir(dir))
        if (std::string(entry->d_name).rfind(stem + ".", 0) == 0) files += ovtest::ReadFile(folder + entry->d_name);
    closedir(dir);
    return files;
}

Scenario& TraceLoading(Scenario& s, const std::string& stem) {
    return s.env("LD_DEBUG", "files").env("LD_DEBUG_OUTPUT", s.work(stem));
}

std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    std::string result = real ? real : path;
    free(real);
    return result;
}

int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

TEST(SdlModule, AHeadlessRunLoadsNoSdlLibraryWhileASdlRunDoes) {
    Scenario s;
    ovtest::xvfb::InstallSdlModule(s.viewer());
    ovtest::WriteBmp24(s.path("p.bmp"), Image(64, 32, 0xFF0000));
    s.script("eyes " + s.work("eyes.png") + "\nkey ESCAPE\n");
    RunResult headless = TraceLoading(s, "headless").run();
    EXPECT_EQ(headless.exitStatus, 0) << headless.describe();
    EXPECT_TRUE(ovtest::FileExists(s.work("eyes.png"))) << headless.describe();
    const std::string loaded = LoadedFiles(s, "headless");
    EXPECT_NE(loaded.find("libjpeg"), std::string::npos) << "the loader's account is read: " << loaded;
    EXPECT_EQ(loaded.find("libSDL2"), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("oculview-sdl"), std::string::npos) << loaded;

    // The same copy asked for the sdl device loads it, and SDL with it,
    // even where there is no display for it to open.
    RunResult sdl = TraceLoading(s, "sdl")
                        .env("OCULVIEW_DEVICE", "sdl")
                        .unsetEnv("DISPLAY")
                        .unsetEnv("WAYLAND_DISPLAY")
                        .unsetEnv("SDL_VIDEODRIVER")
                        .run();
    EXPECT_EQ(sdl.exitStatus, 0) << sdl.describe();
    EXPECT_NE(LoadedFiles(s, "sdl").find("libSDL2"), std::string::npos);
    EXPECT_EQ(sdl.stdErr, "oculview: cannot open a display; set OCULVIEW_DEVICE=headless to run without one\n");
}

TEST(SdlModule, OneThatCannotBeLoadedIsReportedInOneLineAndNoWindowShows) {
    const struct {
        const char* name;
        bool besideProgram;  // else in the current folder only
        const char* bytes;   // null: the real module
    } cases[] = {
        {"missing", false, nullptr},
        {"not a module", true, "not an ELF file\n"},
        {"truncated", true,
         "\x7f"
         "ELF\x02\x01\x01"},
    };
    for (const auto& c : cases) {
        Scenario s;
        TempDir elsewhere;
        const std::string folder = c.besideProgram ? s.folder() : elsewhere.path();
        if (c.bytes)
            ovtest::WriteFile(folder + "/oculview-sdl.so", c.bytes);
        else
            ovtest::xvfb::InstallSdlModule(folder + "/oculview");
        RunResult r = s.env("OCULVIEW_DEVICE", "sdl")
                          .cwd(elsewhere.path())
                          .unsetEnv("DISPLAY")
                          .unsetEnv("WAYLAND_DISPLAY")
                          .unsetEnv("SDL_VIDEODRIVER")
                          .timeoutSeconds(20)
                          .run();
        EXPECT_EQ(r.exitStatus, 0) << c.name << ": " << r.describe();
        EXPECT_EQ(Lines(r.stdErr), 1) << c.name << ": " << r.stdErr;
        EXPECT_NE(r.stdErr.find("OCULVIEW_DEVICE=headless"), std::string::npos) << c.name << ": " << r.stdErr;
        // It names the module it looked for: the one beside the program.
        EXPECT_NE(r.stdErr.find(RealPath(s.folder()) + "/oculview-sdl.so"), std::string::npos)
            << c.name << ": " << r.stdErr;
        EXPECT_EQ(r.first("window-created"), nullptr) << c.name << ": " << r.describe();
    }
}

TEST(SdlModule, ALinkToTheViewerFindsTheModuleBesideItsTarget) {
    // The module beside the real file is loaded (SDL then finds no display);
    // one beside the link alone is not.
    for (bool besideTarget : {true, false}) {
        Scenario s;
        TempDir pictures;
        const std::string link = pictures.file("oculview");
        ASSERT_EQ(symlink(s.viewer().c_str(), link.c_str()), 0);
        ovtest::xvfb::InstallSdlModule(besideTarget ? s.viewer() : link);
        RunResult r = s.program(link)
                          .env("OCULVIEW_DEVICE", "sdl")
                          .unsetEnv("DISPLAY")
                          .unsetEnv("WAYLAND_DISPLAY")
                          .unsetEnv("SDL_VIDEODRIVER")
                          .timeoutSeconds(20)
                          .run();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        const bool loaded = r.stdErr.find("oculview-sdl.so") == std::string::npos;
        EXPECT_EQ(loaded, besideTarget) << r.stdErr;
        EXPECT_EQ(Lines(r.stdErr), 1) << r.stdErr;
    }
}

}  // namespace
