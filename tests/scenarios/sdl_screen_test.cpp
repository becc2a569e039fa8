// The viewer on a real X screen (Xvfb): what it shows after each key must
// be what the headless device captures for the same keys.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <sstream>
#include <chrono>
#include <thread>

#include "scenarios/sdl_xvfb.h"
#include "support/paths.h"
#include "support/scenario.h"

namespace {

using namespace ovtest;
using namespace ovtest::xvfb;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A macro and not a function, because GTEST_SKIP and ASSERT return from the function they stand
// in: here that must be the test itself. Without Xvfb the test is skipped, but with Xvfb present a
// lacking helper tool is a failure.
#define REQUIRE_XVFB()                                                                   \
    do {                                                                                 \
        if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";        \
        ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is needed with Xvfb";   \
        ASSERT_FALSE(FindProgram("import").empty()) << "ImageMagick's import is needed"; \
    } while (0)

// Fills the scenario's folder with the sample pictures by running the build's own tool. The single
// quotes keep a path with spaces in one piece. A failed ASSERT leaves only this function: the test
// is marked as failed, but its caller goes on.
void MakeSamples(const Scenario& scenario) {
    const std::string tool = BinaryDir() + "/tools/samples/make_samples";
    ASSERT_TRUE(FileExists(tool)) << tool;
    ASSERT_EQ(std::system((tool + " '" + scenario.folder() + "' >/dev/null").c_str()), 0);
}

// A file that cannot be read is recorded as a failure with its path, and the caller still gets an
// image back.
Image Load(const std::string& path) {
    Image image;
    EXPECT_TRUE(ReadPng(path, &image)) << path;
    return image;
}

// The events of a run without the clock, for comparing two devices.
std::string Events(const std::vector<TraceLine>& trace) {
    // Each name is followed by a space, so events that came directly after one another can be
    // searched for as one piece of text, as the SIGTERM test does.
    std::string list;
    for (const TraceLine& line : trace) list += line.event + " ";
    return list;
}

// One step of a browsing session, told once for both devices. Null keys mean that nothing is
// pressed and only the event is awaited.
struct Step {
    const char* xdotoolKey;  // what the person presses
    const char* scriptKey;   // the same in the headless script
    const char* event;       // what the trace shows once it is handled
};

TEST(SdlScreen, BrowsingShowsWhatTheHeadlessDeviceCaptures) {
    REQUIRE_XVFB();
    const Step steps[] = {
        {nullptr, nullptr, "present"},        // the first picture
        {"Next", "NEXT", "present"},          // the next one
        {"F1", "F1", "present"},              // its name over the left eye
        {"Delete", "DELETE", "message-box"},  // asked before deleting
        {"y", "Y", "file-deleted"},           // and deleted
    };
    Scenario headless;
    MakeSamples(headless);
    std::string script;
    // Each capture comes after its own key, so step0.png is the picture at the start and step1.png
    // the one after NEXT. The real run below uses the same numbers to find its counterpart.
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].scriptKey) script += std::string("key ") + steps[i].scriptKey + "\n";
        script += "screen " + headless.work("step" + std::to_string(i) + ".png") + "\n";
    }
    script += "key ESCAPE\n";
    RunResult expected = headless.script(script).env("OCULVIEW_SCREEN", "1280x720").run();
    ASSERT_EQ(expected.exitStatus, 0) << expected.describe();

    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    Scenario real;
    MakeSamples(real);
    Viewer viewer(server, real, {});
    // How often each event has been awaited so far. The first three steps wait for the first,
    // second and third "present"; waiting for just one would return at once on the event of an
    // earlier step.
    std::map<std::string, int> seen;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].scriptKey ? steps[i].scriptKey : "start");
        if (steps[i].xdotoolKey) {
            ASSERT_TRUE(server.xdotool({"key", steps[i].xdotoolKey}));
        }
        int& count = seen[steps[i].event];
        ASSERT_TRUE(viewer.waitFor(steps[i].event, ++count)) << viewer.describe();
        // The headless capture is fitted to the X screen first, so that both pictures have the
        // same size when compared.
        Image want = FitToScreen(Load(headless.work("step" + std::to_string(i) + ".png")), kWidth, kHeight);
        Difference d = ScreenMatches(server, want, real.work("shot" + std::to_string(i) + ".png"));
        EXPECT_TRUE(Close(d)) << d.describe();
    }
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    ASSERT_EQ(viewer.waitExit(), 0) << viewer.describe();
    // Fails only if all three samples are still there; which one went is left open.
    EXPECT_FALSE(FileExists(real.path("spheres-bitmap.bmp")) && FileExists(real.path("spheres.jps")) &&
                 FileExists(real.path("orbit.jps")))
        << "one picture was to be deleted";
    // One queue for both devices: the same events in the same order.
    EXPECT_EQ(Events(viewer.trace()), Events(expected.trace));
}

TEST(SdlScreen, UnderAWindowManagerAClickOnThePictureLeavesTheDeleteBoxInSight) {
    REQUIRE_XVFB();
    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    WindowManager manager(server);
    if (!manager.ok()) GTEST_SKIP() << "openbox is not installed";
    Scenario real;
    MakeSamples(real);
    Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", "side-by-side"}});
    // Side-by-side shows the box once in each eye, hence four buttons for a box with Yes and No.
    const std::vector<std::pair<int, int>> buttons = OpenTheDeleteBox(server, viewer, real.work("box.png"), 4);
    ASSERT_EQ(buttons.size(), 4u) << "Yes and No in each eye\n" << viewer.describe();
    // A corner of the picture, far from the box.
    ASSERT_TRUE(server.xdotool({"mousemove", "20", std::to_string(kHeight / 2), "click", "1"}));
    // If all is well the click changes nothing, so there is no event to wait for; the pause gives
    // a wrongly hidden box time to vanish before the screenshot.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Image shot;
    ASSERT_TRUE(server.screenshot(real.work("clicked.png"), &shot));
    EXPECT_EQ(FindButtons(shot, 0, 0, kWidth, kHeight).size(), 4u) << "the box is still in sight";
    // Tab moves the default to No; Enter answers it.
    ASSERT_TRUE(server.xdotool({"key", "Tab"}));
    ASSERT_TRUE(server.xdotool({"key", "Return"}));
    ASSERT_TRUE(viewer.waitFor("message-box-ended")) << viewer.describe();
    const std::vector<TraceLine> trace = viewer.trace();
    for (const TraceLine& line : trace)
        if (line.event == "message-box-ended") {
            EXPECT_EQ(line.num("result"), 7) << "IDNO";
        }
    // The answer alone is not enough: the trace must show no deletion, and the files are looked at
    // again once the viewer has ended.
    EXPECT_EQ(viewer.count("file-deleted"), 0);
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
    EXPECT_TRUE(FileExists(real.path("orbit.jps")) && FileExists(real.path("spheres.jps")) &&
                FileExists(real.path("spheres-bitmap.bmp")));
}

// Clicks a button in the second eye's copy of the box, once beside and once below the first, and
// expects the answer that button stands for.
TEST(SdlScreen, AClickOnTheBoxInEitherEyeAnswersIt) {
    REQUIRE_XVFB();
    // The right eye's No in side-by-side, the lower eye's Yes in top-bottom,
    // each on a screen its frame fills.
    const struct {
        const char* mode;
        int width, height;
        size_t button;  // of the four, left to right and top to bottom
        int result;
    } cases[] = {{"side-by-side", 1280, 480, 3, 7}, {"top-bottom", 640, 960, 2, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Server server(c.width, c.height);
        ASSERT_TRUE(server.ok()) << server.error();
        Scenario real;
        MakeSamples(real);
        Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", c.mode}});
        std::vector<std::pair<int, int>> buttons = OpenTheDeleteBox(server, viewer, real.work("box.png"), 4);
        ASSERT_EQ(buttons.size(), 4u) << viewer.describe();
        // Puts the buttons in reading order, with y divided by 40 as the row, so that small
        // differences in height within a row do not count: 85 and 95 both give row 2. Side by
        // side, index 3 is then the right eye's No; top-bottom, index 2 is the lower eye's Yes.
        std::sort(buttons.begin(), buttons.end(), [&](const auto& a, const auto& b) {
            return std::make_pair(a.second / 40, a.first) < std::make_pair(b.second / 40, b.first);
        });
        const auto at = buttons[c.button];
        ASSERT_TRUE(server.xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "click", "1"}));
        ASSERT_TRUE(viewer.waitFor("message-box-ended")) << viewer.describe();
        for (const TraceLine& line : viewer.trace())
            if (line.event == "message-box-ended") {
                // These are the Win32 message box results: 6 is IDYES and 7 is IDNO.
                EXPECT_EQ(line.num("result"), c.result);
            }
        ASSERT_TRUE(server.xdotool({"key", "Escape"}));
        // Only that the viewer ends is asked here, whatever its exit status.
        ASSERT_TRUE(viewer.waitExit() >= 0) << viewer.describe();
    }
}

TEST(SdlScreen, ModesThisScreenCannotShowRefuseTheStereoChain) {
    REQUIRE_XVFB();
    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    // Xvfb has no stereo visual, and `none` is no stereo driver at all.
    for (const char* mode : {"quad-buffer", "none"}) {
        SCOPED_TRACE(mode);
        Scenario real;
        MakeSamples(real);
        Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", mode}});
        ASSERT_TRUE(viewer.waitFor("message-box")) << viewer.describe();
        // Kept in a variable because box points into it; the lines must live as long as that
        // pointer is used.
        std::vector<TraceLine> trace = viewer.trace();
        const TraceLine* box = nullptr;
        for (const TraceLine& line : trace)
            if (line.event == "message-box") box = &line;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->str("text"), "CreateSurface FAILED");
        // Return is sent only once the OK button can be seen, so the key does not come before the
        // box is drawn.
        ASSERT_EQ(WaitForButtons(server, real.work("box.png"), 1).size(), 1u) << "the box's OK button";
        ASSERT_TRUE(server.xdotool({"key", "Return"}));
        EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
    }
}

TEST(SdlScreen, AnUnknownStereoModeIsRefusedAtStartNamingTheValidOnes) {
    REQUIRE_XVFB();
    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    Scenario real;
    // The X server is up and no pictures are needed: the mode's name alone must stop the viewer,
    // before a window is created.
    Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", "hologram"}});
    EXPECT_EQ(viewer.waitExit(), 2);
    const std::string err = viewer.stdErr();
    EXPECT_NE(err.find("hologram"), std::string::npos) << err;
    // The start of the list of valid names is enough to show that the message offers the choices,
    // and the list may grow at its end without breaking this.
    EXPECT_NE(err.find("anaglyph, anaglyph-color"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(viewer.count("window-created"), 0);
}

}  // namespace

namespace {

TEST(SdlScreen, AHeldKeyRepeatsUntilTheListEndsWithABeep) {
    REQUIRE_XVFB();
    Scenario headless;
    MakeSamples(headless);  // three pictures
    // END goes straight to the last picture, which gives the view that the held key must arrive at
    // by paging.
    RunResult last = headless.script("key END\nscreen " + headless.work("last.png") + "\nkey ESCAPE\n")
                         .env("OCULVIEW_SCREEN", "1280x720")
                         .run();
    ASSERT_EQ(last.exitStatus, 0) << last.describe();
    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    Scenario real;
    MakeSamples(real);
    Viewer viewer(server, real, {});
    ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
    // One press held for longer than the auto-repeat delay: the repeats
    // page on to the last picture, and past it the viewer beeps.
    ASSERT_TRUE(server.xdotool({"keydown", "Next", "sleep", "2", "keyup", "Next"}));
    // The beep marks the end of the list, so only after it is the last picture expected on screen.
    ASSERT_TRUE(viewer.waitFor("beep")) << viewer.describe();
    Difference d =
        ScreenMatches(server, FitToScreen(Load(headless.work("last.png")), kWidth, kHeight), real.work("last.png"));
    EXPECT_TRUE(Close(d)) << d.describe();
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
}

TEST(SdlScreen, SigtermEndsTheViewerCleanly) {
    REQUIRE_XVFB();
    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    Scenario real;
    MakeSamples(real);
    Viewer viewer(server, real, {});
    ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
    ASSERT_EQ(kill(viewer.pid(), SIGTERM), 0);
    // An exit status of 0 shows that the viewer handled the signal and left by itself.
    ASSERT_EQ(viewer.waitExit(), 0) << viewer.describe();
    // The window closed the normal way: display released, window destroyed.
    const std::string events = Events(viewer.trace());
    EXPECT_NE(events.find("display-restored window-destroyed exit"), std::string::npos) << events;
}

}  // namespace

namespace {

// Needs no X server, so it runs without the Xvfb check.
TEST(SdlScreen, WithoutADisplayTheViewerSaysSoInOneLineAndShowsNothing) {
    Scenario scenario;
    // All three variables are cleared, since the first two can lead SDL to a display of the
    // machine running the test and the third can force a video driver.
    RunResult result = scenario.env("OCULVIEW_DEVICE", "sdl")
                           .unsetEnv("DISPLAY")
                           .unsetEnv("WAYLAND_DISPLAY")
                           .unsetEnv("SDL_VIDEODRIVER")
                           .timeoutSeconds(20)
                           .run();
    // A viewer that went on without a visible screen would wait for keys that never come, and
    // would be ended by the 20 second limit.
    EXPECT_FALSE(result.timedOut) << "no screen nobody sees: " << result.describe();
    EXPECT_EQ(result.exitStatus, 4) << result.describe();
    EXPECT_EQ(std::count(result.stdErr.begin(), result.stdErr.end(), '\n'), 1) << result.stdErr;
    EXPECT_NE(result.stdErr.find("OCULVIEW_DEVICE=headless"), std::string::npos) << result.stdErr;
    EXPECT_EQ(result.first("window-created"), nullptr) << result.describe();
}

}  // namespace

namespace {

// The viewer's mapped windows, by the process id SDL sets on each.
std::vector<std::string> VisibleWindows(const Server& server, pid_t pid) {
    std::string out;
    // The result of the search is not checked here: when nothing is found the list stays empty,
    // and the caller's check of the window count reports it.
    server.xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}, &out);
    std::vector<std::string> ids;
    std::istringstream lines(out);
    for (std::string id; std::getline(lines, id);)
        if (!id.empty()) ids.push_back(id);
    return ids;
}

// "X Y W H" of a window as the server places it.
std::string Geometry(const Server& server, const std::string& window) {
    std::string out;
    server.run({"xwininfo", "-id", window}, &out);
    // Reads the number after a label of xwininfo's text: atoi skips the blanks and stops at the
    // line's end, so "Width: 1280" gives "1280". A missing label gives "?", which fails the
    // comparison and shows which value was absent.
    auto value = [&](const std::string& key) {
        const size_t at = out.find(key);
        return at == std::string::npos ? std::string("?") : std::to_string(std::atoi(out.c_str() + at + key.size()));
    };
    return value("Absolute upper-left X:") + " " + value("Absolute upper-left Y:") + " " + value("Width:") + " " +
           value("Height:");
}

TEST(SdlScreen, UnderAPanelOfTheWindowManagerTheWindowIsFullScreenAndStaysSo) {
    REQUIRE_XVFB();
    ASSERT_FALSE(FindProgram("xprop").empty() || FindProgram("xwininfo").empty()) << "x11-utils is needed";
    Scenario headless;
    MakeSamples(headless);
    const std::string first = headless.work("first.png"), next = headless.work("next.png");
    RunResult expected = headless.script("screen " + first + "\nkey NEXT\nscreen " + next + "\nkey ESCAPE\n")
                             .env("OCULVIEW_SCREEN", "1280x720")
                             .env("OCULVIEW_STEREO", "anaglyph-color")
                             .run();
    ASSERT_EQ(expected.exitStatus, 0) << expected.describe();

    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    // icewm keeps a task bar along the bottom over every window that does
    // not ask for the whole screen.
    WindowManager manager(server, "icewm");
    if (!manager.ok()) GTEST_SKIP() << "icewm is not installed";
    Scenario real;
    MakeSamples(real);
    Viewer viewer(server, real, {});
    ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
    // Checked at the start, after the stereo mode changed, and after a
    // box came and went.
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(stage);
        if (stage == 1) {
            // Two presses step from the mode at the start to anaglyph-color, the mode of the
            // headless captures.
            ASSERT_TRUE(server.xdotool({"key", "ctrl+alt+m", "ctrl+alt+m"}));
        } else if (stage == 2) {
            ASSERT_TRUE(server.xdotool({"key", "Delete"}));
            ASSERT_TRUE(viewer.waitFor("message-box")) << viewer.describe();
            ASSERT_TRUE(server.xdotool({"key", "n"}));
            ASSERT_TRUE(viewer.waitFor("message-box-ended")) << viewer.describe();
            // Counted after the box has ended and before the key is pressed, so earlier pictures
            // are not taken for the one that Next brings up.
            const int presents = viewer.count("present");
            ASSERT_TRUE(server.xdotool({"key", "Next"}));
            ASSERT_TRUE(viewer.waitFor("present", presents + 1)) << viewer.describe();
        }
        std::vector<std::string> windows = VisibleWindows(server, viewer.pid());
        // A second visible window would also leave it open which one the checks below should
        // examine.
        ASSERT_EQ(windows.size(), 1u) << "the full-screen window alone";
        std::string state;
        server.run({"xprop", "-id", windows[0], "_NET_WM_STATE"}, &state);
        EXPECT_NE(state.find("_NET_WM_STATE_FULLSCREEN"), std::string::npos) << state;
        // The whole 1280x720 screen from its top-left corner; a window kept clear of the task bar
        // would be less than 720 high.
        EXPECT_EQ(Geometry(server, windows[0]), "0 0 1280 720");
        // At the start the stereo mode is not yet that of the captures, so only the window's state
        // and place are checked.
        if (stage == 0) continue;
        // Every row is the viewer's, the bottom ones too.
        Image want = FitToScreen(Load(stage == 1 ? first : next), kWidth, kHeight);
        Difference d = ScreenMatches(server, want, real.work("stage" + std::to_string(stage) + ".png"));
        EXPECT_TRUE(Close(d)) << d.describe();
    }
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
}

}  // namespace

namespace {

TEST(SdlScreen, AnAnswerTypedAheadOfTheDeleteBoxClosesIt) {
    REQUIRE_XVFB();
    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    Scenario real;
    MakeSamples(real);
    Viewer viewer(server, real, {});
    ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
    // Whether the answer overtakes the box is a matter of timing, so one good round would prove
    // little.
    constexpr int kRounds = 30;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        // Both keys reach the server at once, before the box exists.
        ASSERT_TRUE(server.xdotool({"key", "--delay", "0", "Delete", "n"}));
        // The trace keeps the earlier rounds, so round 5 must wait for the fifth ended box, not
        // for just one.
        ASSERT_TRUE(viewer.waitFor("message-box-ended", round, 5000)) << viewer.describe();
    }
    int answeredNo = 0;
    for (const TraceLine& line : viewer.trace())
        if (line.event == "message-box-ended") answeredNo += line.num("result") == 7;
    // Every round has to end in No: a Yes would delete a picture and change the list for the
    // rounds after it.
    EXPECT_EQ(answeredNo, kRounds);
    EXPECT_EQ(viewer.count("file-deleted"), 0);
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
}

}  // namespace

namespace {

// The 12 x 19 block of a screenshot at (x, y), as text for comparing.
std::string Block(const Image& shot, int x, int y) {
    // Colours are written as numbers with commas between them, so two texts are equal only if all
    // 228 pixels are. The block must lie within the screenshot.
    std::string pixels;
    for (int dy = 0; dy < 19; ++dy)
        for (int dx = 0; dx < 12; ++dx) pixels += std::to_string(shot.at(x + dx, y + dy)) + ",";
    return pixels;
}

TEST(SdlScreen, WhileABoxIsUpThePointerIsInBothEyes) {
    REQUIRE_XVFB();
    // Screens each mode's frame fills; the pointer over the left (upper)
    // eye's box, 20 pixels into it.
    const struct {
        const char* mode;
        // dx and dy lead from a point in the first eye to the same point in the second, half the
        // screen away: 640 of 1280 across, or 480 of 960 down.
        int width, height, dx, dy;
    } cases[] = {{"side-by-side", 1280, 480, 640, 0}, {"top-bottom", 640, 960, 0, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Server server(c.width, c.height);
        ASSERT_TRUE(server.ok()) << server.error();
        Scenario real;
        MakeSamples(real);
        Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", c.mode}});
        std::vector<std::pair<int, int>> buttons = OpenTheDeleteBox(server, viewer, real.work("box.png"), 4);
        ASSERT_EQ(buttons.size(), 4u) << viewer.describe();
        // The smallest sum of x and y belongs to the button nearest the top-left corner, which is
        // in the first eye in both modes.
        std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) { return a.second + a.first < b.second + b.first; });
        const int x = buttons[0].first - 30, y = buttons[0].second - 30;  // over the first eye's box
        Image before, after;
        // Taken before the pointer is moved there, so that any change in the block afterwards
        // comes from the pointer.
        ASSERT_TRUE(server.screenshot(real.work("before.png"), &before));
        ASSERT_TRUE(server.xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
        // Drawing the pointer takes a moment, so the block is looked at up to 40 times with a 50
        // ms pause. If it never changes, the loop just ends and the check below fails.
        for (int tries = 0; tries < 40; ++tries) {
            ASSERT_TRUE(server.screenshot(real.work("after.png"), &after));
            if (Block(after, x, y) != Block(before, x, y)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Must hold first: only if both blocks were equal without the pointer does their being
        // equal with it show that it is drawn in both eyes.
        ASSERT_EQ(Block(before, x, y), Block(before, x + c.dx, y + c.dy)) << "the box is the same in both eyes";
        EXPECT_NE(Block(after, x, y), Block(before, x, y)) << "the pointer is drawn where it is";
        EXPECT_EQ(Block(after, x + c.dx, y + c.dy), Block(after, x, y)) << "and at the same place of the other eye";
        // The n answers the box without deleting, and Escape then closes the viewer.
        ASSERT_TRUE(server.xdotool({"key", "n", "Escape"}));
        EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
    }
}

}  // namespace
