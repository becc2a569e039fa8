// What the program's launcher answers itself, and how a run ends that
// could not show anything.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/scenario.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

// No display and no device asked for: a viewer that got these arguments
// would end with the no-display status, not 0.
Scenario& WithoutDisplay(Scenario& s) {
    return s.unsetEnv("OCULVIEW_DEVICE").unsetEnv("DISPLAY").unsetEnv("WAYLAND_DISPLAY");
}

// An X display name that no server answers on this machine.
std::string DeadDisplay() {
    for (int n = 900; n < 2000; ++n) {
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (access(socket.c_str(), F_OK) != 0) return ":" + std::to_string(n);
    }
    return ":1999";
}

TEST(Launcher, HelpAndVersionAreAnsweredWithoutAWindow) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> output;  // each is in standard output
    } cases[] = {
        {{"--help"},
         {"Usage: oculview [-R] [FILE", "Ctrl+Alt+M", "Ctrl+Alt+S", "OCULVIEW_STEREO", "OCULVIEW_DEVICE", "README"}},
        {{"-h"}, {"Usage: oculview [-R] [FILE", "Page Down"}},
        {{"picture.bmp", "--help"}, {"Usage: oculview"}},
        {{"--version"}, {"oculview 1."}},
    };
    for (const auto& c : cases) {
        Scenario s;
        ovtest::WriteBmp24(s.path("picture.bmp"), Image(1280, 480, 0x808080));
        RunResult r = WithoutDisplay(s).args(c.args).run();
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        for (const std::string& text : c.output) EXPECT_NE(r.stdOut.find(text), std::string::npos) << text;
        EXPECT_EQ(r.stdErr, "");
        // Answered before anything starts: not even the trace is opened.
        EXPECT_TRUE(r.trace.empty()) << r.describe();
    }
}

TEST(Launcher, ArgumentsLikeTheOptionsStillReachTheViewer) {
    // Only the three options are the launcher's: a picture named like an
    // option is the viewer's to show.
    Scenario s;
    ovtest::WriteBmp24(s.path("--helpful.bmp"), Image(1280, 480, 0xFF0000));
    RunResult r = s.args({"--helpful.bmp", "1"}).script("wait 100\neyes " + s.work("eyes") + ".png\nwait 1000\n").run();
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_EQ(r.stdOut, "");
    EXPECT_EQ(s.eyeCentre("eyes"), 0xFF0000u) << r.describe();
}

TEST(Launcher, NoDisplayEndsWithTheNoDisplayStatusAndSaysSo) {
    const struct {
        const char* what;
        const char* display;  // null: none named
        std::vector<std::string> args;
    } cases[] = {
        {"no display named", nullptr, {}},
        {"a display nobody answers on", "dead", {}},
        {"the first run", "dead", {"-R", "testcard.jps", "30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With nothing named the device tries the console's own screen, which
        // a machine with a graphics device may well give it.
        if (!c.display && access("/dev/dri", F_OK) == 0) continue;
        Scenario s;
        ovtest::WriteBmp24(s.path("picture.bmp"), Image(1280, 480, 0x808080));
        WithoutDisplay(s).args(c.args).timeoutSeconds(60);
        if (c.display) s.env("DISPLAY", DeadDisplay());
        RunResult r = s.run();
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitStatus, 4) << r.describe();
        EXPECT_NE(r.stdErr.find("cannot open a display; set OCULVIEW_DEVICE=headless"), std::string::npos)
            << r.describe();
        EXPECT_EQ(r.indexOf("window-created"), -1) << r.describe();
        ASSERT_NE(r.first("exit"), nullptr) << r.describe();
        EXPECT_EQ(r.first("exit")->num("code"), 4);
    }
}

}  // namespace
