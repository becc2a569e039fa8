// The real window (Xvfb) at the screen's own resolution: the same pixels as
// the headless screen of that size, the decoded eye one to one, and the
// driver's key switching to the display mode's look and back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scenarios/sdl_xvfb.h"
#include "support/image.h"
#include "support/scenario.h"

namespace {

using namespace ovtest;
using namespace ovtest::xvfb;

// Joins two pictures side by side, as a JPS pair is laid out. The height and the second picture's
// loop bounds come from the first, so both must have the same size: two 1920x1080 eyes give
// 3840x1080, with the second starting at column 1920.
Image Pair(const Image& first, const Image& second) {
    Image pair(first.width + second.width, first.height);
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            pair.set(x, y, first.at(x, y));
            pair.set(first.width + x, y, second.at(x, y));
        }
    return pair;
}

// Draws a pattern in which a shift or a rescale shows: red climbs by 3 a pixel and wraps at 256,
// green runs down the whole height, and blue alternates between 30 and 230 in cells 6 wide and 4
// high. The seed moves only red, so two seeds give two eyes that can be told apart.
Image Detail(int width, int height, int seed) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y,
                      uint32_t((x * 3 + y + seed) & 255) << 16 | uint32_t((y * 255) / height) << 8 |
                          uint32_t(((x / 6 + y / 4) % 2) * 200 + 30));
    return image;
}

// Likeness of two pictures in decibels, higher being closer. Different sizes give 0, which fails a
// lower limit and keeps the loop within both arrays; equal pictures give 99, since the formula
// would divide by zero. A mean squared error of 6.5 comes to about 40.
double Psnr(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += (double(a.rgb[i]) - b.rgb[i]) * (double(a.rgb[i]) - b.rgb[i]);
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.rgb.size()) / sum);
}

// Runs the viewer once without a window and returns the screen it captured before Escape. The
// checks are EXPECT because an ASSERT cannot stand in a function that returns a value, so a failed
// run still hands an image to the caller.
Image Headless(Scenario& s, const std::string& mode, int width, int height, const std::string& resolution) {
    s.env("OCULVIEW_STEREO", mode)
        .env("OCULVIEW_SCREEN", std::to_string(width) + "x" + std::to_string(height))
        .env("OCULVIEW_RESOLUTION", resolution)
        .script("screen " + s.work("headless.png") + "\nkey ESCAPE\n");
    const RunResult run = s.run();
    EXPECT_EQ(run.exitStatus, 0) << run.describe();
    Image image;
    EXPECT_TRUE(ReadPng(s.work("headless.png"), &image));
    return image;
}

TEST(SdlNativeResolution, TheWindowShowsWhatTheHeadlessScreenOfItsSizeShows) {
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    const struct {
        int eyeWidth, eyeHeight, screenWidth, screenHeight;
        const char* mode;
    } cases[] = {
        {1920, 1080, 1920, 1080, "left"},          // one to one
        {1440, 1080, 1920, 1080, "side-by-side"},  // a 4:3 eye on 16:9
        {1920, 1080, 1280, 1024, "anaglyph"},      // a 16:9 eye on 5:4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.eyeWidth) + "x" + std::to_string(c.eyeHeight) + " " + c.mode + " on " +
                     std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        Scenario headless, real;
        // Seed 50 goes to the right eye and seed 0 to the left, so in the leftmost column red
        // starts at 50 or at 0 and swapped eyes do not match.
        const Image pair = Pair(Detail(c.eyeWidth, c.eyeHeight, 50), Detail(c.eyeWidth, c.eyeHeight, 0));
        WriteJpeg(headless.path("pair.jps"), pair);
        WriteJpeg(real.path("pair.jps"), pair);
        const Image expected = Headless(headless, c.mode, c.screenWidth, c.screenHeight, "native");
        ASSERT_EQ(expected.width, c.screenWidth);
        Server server(c.screenWidth, c.screenHeight);
        ASSERT_TRUE(server.ok()) << server.error();
        // No OCULVIEW_RESOLUTION is passed here, yet the window is held against the capture made
        // with "native".
        Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", c.mode}});
        ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
        const Difference d = ScreenMatches(server, expected, real.work("window.png"));
        EXPECT_TRUE(Close(d)) << d.describe();
        // Only the first case qualifies, where a 1920x1080 eye fills a 1920x1080 screen in "left"
        // mode. The others scale the eye or combine two, so no decoded pixel could be expected
        // unchanged.
        if (c.eyeWidth == c.screenWidth && c.eyeHeight == c.screenHeight) {
            // The JPS holds the right eye first: the left eye is its second half.
            const Image decoded = DecodeJpeg(real.path("pair.jps"));
            Image left(c.eyeWidth, c.eyeHeight);
            for (int y = 0; y < c.eyeHeight; ++y)
                for (int x = 0; x < c.eyeWidth; ++x) left.set(x, y, decoded.at(c.eyeWidth + x, y));
            Image shot;
            ASSERT_TRUE(server.screenshot(real.work("shot.png"), &shot));
            // The screen is compared with the decoded file and not with the drawn pattern, because
            // JPEG already changes the pattern when it is written.
            EXPECT_GE(Psnr(shot, left), 40.0);
        }
        ASSERT_TRUE(server.xdotool({"key", "Escape"}));
        EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
    }
}

// Cuts off the first rows, so 720 rows with a top of 80 leave 640. The top must be less than the
// image's height.
Image Below(const Image& image, int top) {
    Image part(image.width, image.height - top);
    for (int y = top; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) part.set(x, y - top, image.at(x, y));
    return part;
}

TEST(SdlNativeResolution, CtrlAltRSwitchesToTheDisplayModesLookAndBack) {
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    constexpr int kWidth = 1280, kHeight = 720;
    const Image pair = Pair(Detail(1280, 720, 9), Detail(1280, 720, 0));
    Scenario forNative, forMode, real;
    // Each scenario has its own folders, so the second headless capture does not overwrite the
    // first.
    for (const Scenario* s : {&forNative, &forMode, &real}) WriteJpeg(s->path("pair.jps"), pair);
    const Image native = Headless(forNative, "left", kWidth, kHeight, "native");
    const Image mode = FitToScreen(Headless(forMode, "left", kWidth, kHeight, "mode"), kWidth, kHeight);
    // If both looks were alike, the loop below would match even when the key did nothing.
    ASSERT_FALSE(Close(Compare(native, mode))) << "the two must look different for this test";

    Server server(kWidth, kHeight);
    ASSERT_TRUE(server.ok()) << server.error();
    Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", "left"}});
    ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
    Difference d = ScreenMatches(server, native, real.work("native.png"));
    ASSERT_TRUE(Close(d)) << d.describe();
    // The label names the change in the top-right corner for a while: the
    // picture below it is compared.
    const int top = 80;
    // The order follows the key: the first press leaves the native look for the mode's, and the
    // second returns to it.
    for (const Image* then : {&mode, &native}) {
        ASSERT_TRUE(server.xdotool({"key", "ctrl+alt+r"}));
        bool matched = false;
        // The switch is looked for in the picture itself, so screenshots are repeated until one
        // matches, 40 at most.
        for (int tries = 0; tries < 40 && !matched; ++tries) {
            Image shot;
            matched = server.screenshot(real.work("switched.png"), &shot) &&
                      Close(Compare(Below(shot, top), Below(*then, top)));
        }
        EXPECT_TRUE(matched) << (then == &mode ? "the mode's look" : "native again");
    }
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
}

}  // namespace
