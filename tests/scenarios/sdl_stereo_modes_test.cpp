// The stereo driver's keys and the alternating output, on a real X screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "scenarios/sdl_xvfb.h"
#include "support/paths.h"
#include "support/scenario.h"

namespace {

using namespace ovtest;
using namespace ovtest::xvfb;

// Checks stereo output by comparing screenshots of the X screen with pictures the headless device
// made in a known mode. One test changes mode and eye order by keys while the viewer runs, and
// looks for the label that names the change; the other samples the alternating output until both
// eyes have been seen. The expected images are made before the server starts, each from a fresh
// set of samples, so they show the same first picture as the real run.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool XvfbMissing() { return FindProgram("Xvfb").empty(); }

void MakeSamples(const Scenario& scenario) {
    const std::string tool = BinaryDir() + "/tools/samples/make_samples";
    ASSERT_EQ(std::system((tool + " '" + scenario.folder() + "' >/dev/null").c_str()), 0) << tool;
}

// The first picture as the headless device shows it in `mode`, fitted to
// the X screen.
Image HeadlessFirstPicture(const std::string& mode, bool swapped, const std::string& resolution = "native") {
    Scenario headless;
    MakeSamples(headless);
    headless.script("screen " + headless.work("first.png") + "\nkey ESCAPE\n")
        .env("OCULVIEW_SCREEN", "1280x720")
        .env("OCULVIEW_STEREO", mode)
        .env("OCULVIEW_RESOLUTION", resolution);
    if (swapped) headless.env("OCULVIEW_SWAP_EYES", "1");
    RunResult result = headless.run();
    EXPECT_EQ(result.exitStatus, 0) << result.describe();
    Image frame;
    EXPECT_TRUE(ReadPng(headless.work("first.png"), &frame));
    return FitToScreen(frame, kWidth, kHeight);
}

// The right and bottom edges are not part of the result: cropping 1280 by 720 from (0, 100) to
// (1280, 720) gives 1280 by 620.
Image Crop(const Image& image, int left, int top, int right, int bottom) {
    Image part(right - left, bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) part.set(x - left, y - top, image.at(x, y));
    return part;
}

// The output's top-right corner, where the driver names a change.
Image Corner(const Image& screen) { return Crop(screen, 1120 - 260, 0, 1120, 48); }

TEST(SdlStereoModes, DriverKeysStepTheModeAndSwapTheEyesNamingEachChange) {
    if (XvfbMissing()) GTEST_SKIP() << "Xvfb is not installed";
    // The label's place and size are the mode's own here.
    const Image anaglyph = HeadlessFirstPicture("anaglyph", false, "mode");
    const Image color = HeadlessFirstPicture("anaglyph-color", false, "mode");
    const Image colorSwapped = HeadlessFirstPicture("anaglyph-color", true, "mode");
    const Image anaglyphSwapped = HeadlessFirstPicture("anaglyph", true, "mode");
    ASSERT_FALSE(Close(Compare(anaglyph, color))) << "the modes must look different for this test";
    ASSERT_FALSE(Close(Compare(color, colorSwapped)));

    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    Scenario real;
    MakeSamples(real);
    Viewer viewer(server, real, {}, {{"OCULVIEW_RESOLUTION", "mode"}});
    ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
    Difference d = ScreenMatches(server, anaglyph, real.work("start.png"));
    ASSERT_TRUE(Close(d)) << d.describe();
    const int presents = viewer.count("present");

    // A mode key first names the mode in use; pressed again while the name
    // shows, it steps.
    const struct {
        std::vector<std::string> keys;
        const Image* then;
    } changes[] = {{{"ctrl+alt+m"}, &anaglyph},
                   {{"ctrl+alt+m", "ctrl+alt+m"}, &color},
                   {{"ctrl+alt+s"}, &colorSwapped},
                   {{"ctrl+alt+shift+m", "ctrl+alt+shift+m"}, &anaglyphSwapped}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.keys.back() + " x" + std::to_string(change.keys.size()));
        std::vector<std::string> command = {"key"};
        command.insert(command.end(), change.keys.begin(), change.keys.end());
        ASSERT_TRUE(server.xdotool(command));
        // The label scales with the output: the picture below it is compared
        // while it is still in sight.
        Image shot;
        const Image below = Crop(*change.then, 0, 100, change.then->width, change.then->height);
        // Where the picture stays as it was, only the name shows the key was taken.
        for (int tries = 0; tries < 40; ++tries) {
            ASSERT_TRUE(server.screenshot(real.work("label.png"), &shot));
            d = Compare(Crop(shot, 0, 100, shot.width, shot.height), below);
            if (Close(d) && Compare(Corner(shot), Corner(*change.then)).meanError > 3.0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(Close(d)) << d.describe();
        EXPECT_GT(Compare(Corner(shot), Corner(*change.then)).meanError, 3.0) << "the mode is named in the corner";
        // Two seconds later the name is gone and the corner is picture again.
        std::this_thread::sleep_for(std::chrono::milliseconds(2300));
        ASSERT_TRUE(server.screenshot(real.work("after.png"), &shot));
        Difference corner = Compare(Corner(shot), Corner(*change.then));
        EXPECT_TRUE(Close(corner)) << corner.describe();
    }
    // The keys were the driver's: the viewer neither saw them nor presented.
    EXPECT_EQ(viewer.count("present"), presents);
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
}

TEST(SdlStereoModes, FrameSequentialShowsOneEyeAtATimeAndBothInTurn) {
    if (XvfbMissing()) GTEST_SKIP() << "Xvfb is not installed";
    const Image left = HeadlessFirstPicture("left", false);
    const Image right = HeadlessFirstPicture("right", false);
    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    Scenario real;
    MakeSamples(real);
    Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", "frame-sequential"}});
    ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
    // The picture is up once a screenshot shows one of the eyes.
    bool up = false;
    for (int i = 0; i < 40 && !up; ++i) {
        Image shot;
        up = server.screenshot(real.work("settle.png"), &shot) &&
             (Close(Compare(shot, left)) || Close(Compare(shot, right)));
    }
    ASSERT_TRUE(up) << viewer.describe();
    int lefts = 0, rights = 0;
    for (int i = 0; i < 12 && (lefts == 0 || rights == 0 || i < 6); ++i) {
        Image shot;
        ASSERT_TRUE(server.screenshot(real.work("shot.png"), &shot));
        const bool isLeft = Close(Compare(shot, left));
        const bool isRight = Close(Compare(shot, right));
        EXPECT_TRUE(isLeft || isRight) << "a screenshot shows exactly one eye: " << Compare(shot, left).describe();
        lefts += isLeft;
        rights += isRight;
    }
    EXPECT_GT(lefts, 0);
    EXPECT_GT(rights, 0);
    // Xvfb has no vertical blank: the output says it is not locked to one,
    // on standard error once, and in the mode's name on screen.
    const std::string err = viewer.stdErr();
    EXPECT_NE(err.find("frame-sequential: not locked to the display's refresh"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    ASSERT_TRUE(server.xdotool({"key", "ctrl+alt+m"}));
    int leftmostYellow = kWidth;
    for (int tries = 0; tries < 40 && leftmostYellow == kWidth; ++tries) {
        Image shot;
        ASSERT_TRUE(server.screenshot(real.work("named.png"), &shot));
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = shot.at(x, y);
                if ((p >> 16 & 255) > 200 && (p >> 8 & 255) > 200 && (p & 255) < 80) leftmostYellow = std::min(leftmostYellow, x);
            }
    }
    // The name alone would take a fifth of the width.
    EXPECT_LT(leftmostYellow, kWidth / 2 + 100) << "the name says more than the mode";
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
}

TEST(SdlStereoModes, TheModeChosenIsRememberedForTheNextRunUnlessTheRunNamesOne) {
    if (XvfbMissing()) GTEST_SKIP() << "Xvfb is not installed";
    const Image anaglyph = HeadlessFirstPicture("anaglyph", false);
    const Image color = HeadlessFirstPicture("anaglyph-color", false);
    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    // One user's configuration folder for every run.
    Scenario real;
    MakeSamples(real);
    const std::string memory = real.work("config-home") + "/oculview/stereo";
    {
        Viewer first(server, real, {});
        ASSERT_TRUE(first.waitFor("present")) << first.describe();
        ASSERT_TRUE(server.xdotool({"key", "ctrl+alt+m", "ctrl+alt+m"}));
        for (int i = 0; i < 100 && ReadFile(memory).find("anaglyph-color") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(server.xdotool({"key", "Escape"}));
        ASSERT_EQ(first.waitExit(), 0) << first.describe();
    }
    EXPECT_NE(ReadFile(memory).find("mode=anaglyph-color"), std::string::npos) << ReadFile(memory);
    const struct {
        const char* what;
        std::map<std::string, std::string> env;
        const char* file;  // written before the run; null: as the last run left it
        const Image* shown;
        const char* said;  // on standard error
    } runs[] = {
        {"recalled", {}, nullptr, &color, ""},
        {"named for the run", {{"OCULVIEW_STEREO", "anaglyph"}}, nullptr, &anaglyph, ""},
        {"broken", {}, "mode=anaglyph-colour\n", &anaglyph, "ignoring the remembered stereo settings"},
        // Chosen on a frame-packing television, then started on this screen.
        {"not for this screen", {}, "mode=frame-packing\n", &anaglyph,
         "the remembered stereo mode frame-packing cannot be shown on this screen; using anaglyph"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        if (run.file) std::ofstream(memory) << run.file;
        Viewer viewer(server, real, {}, run.env);
        ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
        Difference d = ScreenMatches(server, *run.shown, real.work("run.png"));
        EXPECT_TRUE(Close(d)) << d.describe();
        ASSERT_TRUE(server.xdotool({"key", "Escape"}));
        ASSERT_EQ(viewer.waitExit(), 0) << viewer.describe();
        if (*run.said) {
            EXPECT_NE(viewer.stdErr().find(run.said), std::string::npos) << viewer.stdErr();
        } else {
            EXPECT_EQ(viewer.stdErr(), "");
        }
    }
}

}  // namespace

namespace {

struct Box {
    int left, top, right, bottom;
};

// The horizontal move, in pixels, that best turns `before` into `after` in
// one colour channel (16: red, 8: green, 0: blue) over `area`, away from `skip`.
int BestShift(const Image& before, const Image& after, int channel, const Box& area, const Box& skip) {
    int best = 0;
    double bestError = 1e18;
    for (int dx = -30; dx <= 30; ++dx) {
        double error = 0;
        for (int y = area.top; y < area.bottom; y += 2)
            for (int x = area.left; x < area.right; ++x) {
                if (x >= skip.left - 40 && x < skip.right + 40 && y >= skip.top && y < skip.bottom) continue;
                const int a = int(before.at(x - dx, y) >> channel & 255), b = int(after.at(x, y) >> channel & 255);
                error += std::abs(a - b);
            }
        if (error < bestError) {
            bestError = error;
            best = dx;
        }
    }
    return best;
}

// The box's rectangle on a screenshot: the extent of its face grey.
Box BoxExtent(const Image& shot, const Box& within) {
    Box r{within.right, within.bottom, within.left, within.top};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (shot.at(x, y) == 0xC0C0C0) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

bool SameRect(const Box& a, const Box& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(SdlStereoModes, TheDepthShiftMovesTheEyesApartAndTogetherAndLeavesTheBoxWhereItIs) {
    if (XvfbMissing()) GTEST_SKIP() << "Xvfb is not installed";
    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    // Native output on 1280 x 720: in side-by-side each eye's area is 640
    // wide, so five presses move each eye's picture 0.25 % x 5 of 640 = 8
    // pixels; in anaglyph the area is the whole width, 16 pixels. The red
    // channel of an anaglyph is the left eye's, blue the right eye's.
    const struct {
        const char* mode;
        int pixels;
        Box leftArea, rightArea;
        int leftChannel, rightChannel;
    } cases[] = {
        {"side-by-side", 8, {60, 150, 580, 700}, {700, 150, 1220, 700}, 8, 8},
        {"anaglyph", 16, {200, 150, 1080, 700}, {200, 150, 1080, 700}, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Scenario real;
        MakeSamples(real);
        Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", c.mode}});
        ASSERT_FALSE(OpenTheDeleteBox(server, viewer, real.work("box.png"), 2).empty()) << viewer.describe();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Image base;
        ASSERT_TRUE(server.screenshot(real.work("base.png"), &base));
        const Box box = BoxExtent(base, Box{0, 100, kWidth, kHeight});
        ASSERT_LT(box.left, box.right) << "the box is in sight";

        const struct {
            std::vector<std::string> keys;
            int presses;
        } steps[] = {
            {std::vector<std::string>(5, "ctrl+alt+Right"), 5},
            {std::vector<std::string>(10, "ctrl+alt+Left"), -5},
            {{"ctrl+alt+0"}, 0},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.presses);
            std::vector<std::string> command = {"key"};
            command.insert(command.end(), step.keys.begin(), step.keys.end());
            ASSERT_TRUE(server.xdotool(command));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Image shot;
            ASSERT_TRUE(server.screenshot(real.work("shifted.png"), &shot));
            const int expected = step.presses * c.pixels / 5;
            // Apart: the left eye's picture to the left, the right's to the right.
            EXPECT_EQ(BestShift(base, shot, c.leftChannel, c.leftArea, box), -expected) << "the left eye";
            EXPECT_EQ(BestShift(base, shot, c.rightChannel, c.rightArea, box), expected) << "the right eye";
            EXPECT_TRUE(SameRect(BoxExtent(shot, Box{0, 100, kWidth, kHeight}), box)) << "the box stays";
        }
        ASSERT_TRUE(server.xdotool({"key", "n", "Escape"}));
        EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
    }
}

}  // namespace
