// The screen at its own resolution: each eye drawn from the picture's own
// pixels in full colour, its aspect kept, with the name, the boxes and the
// half formats at the output's scale.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "scenarios/sdl_xvfb.h"
#include "support/image.h"
#include "support/scenario.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

double Psnr(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = double(a.rgb[i]) - b.rgb[i];
        sum += d * d;
    }
    const double mse = sum / double(a.rgb.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A picture with detail in every channel, as a photograph has.
Image Busy(int width, int height, int seed) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t r = uint32_t(128 + 100 * std::sin((x + seed) * 0.05) * std::cos(y * 0.031));
            const uint32_t g = uint32_t((x * 255) / width);
            const uint32_t b = uint32_t(((x / 9 + y / 7 + seed) % 2) * 160 + 40);
            image.set(x, y, r << 16 | g << 8 | b);
        }
    return image;
}

Image SideBySide(const Image& first, const Image& second) {
    Image pair(first.width + second.width, first.height);
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) pair.set(x, y, first.at(x, y));
        for (int x = 0; x < second.width; ++x) pair.set(first.width + x, y, second.at(x, y));
    }
    return pair;
}

Image Crop(const Image& image, int left, int top, int width, int height) {
    Image part(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) part.set(x, y, image.at(left + x, top + y));
    return part;
}

// The screen capture after the first picture (and `keys`, one a line).
Image Screen(Scenario& s, const std::string& mode, const std::string& size, RunResult* run,
             const std::string& keys = "") {
    const std::string capture = s.work("screen.png");
    s.env("OCULVIEW_STEREO", mode).env("OCULVIEW_SCREEN", size).script(keys + "screen " + capture + "\nkey ESCAPE\n");
    *run = s.run();
    Image image;
    EXPECT_TRUE(ovtest::ReadPng(capture, &image)) << run->describe();
    return image;
}

TEST(NativeResolution, AnEyeOfTheScreensSizeIsShownPixelForPixel) {
    // A JPS holds the right eye first.
    Scenario s;
    const std::string path = s.path("pair.jps");
    ovtest::WriteJpeg(path, SideBySide(Busy(1920, 1080, 7), Busy(1920, 1080, 0)));
    const Image decoded = ovtest::DecodeJpeg(path);
    const Image left = Crop(decoded, 1920, 0, 1920, 1080);
    RunResult run;
    const Image shown = Screen(s, "left", "1920x1080", &run);
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    ASSERT_EQ(shown.width, 1920);
    ASSERT_EQ(shown.height, 1080);
    EXPECT_GE(Psnr(shown, left), 40.0);

    // A frame-packed 1080p signal holds each eye one to one in its band:
    // the left on top, 45 black lines, the right below.
    Scenario packed;
    ovtest::WriteJpeg(packed.path("pair.jps"), SideBySide(Busy(1920, 1080, 7), Busy(1920, 1080, 0)));
    const Image frame = Screen(packed, "frame-packing", "1920x2205", &run);
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    ASSERT_EQ(frame.height, 2205);
    EXPECT_GE(Psnr(Crop(frame, 0, 0, 1920, 1080), left), 40.0);
    EXPECT_GE(Psnr(Crop(frame, 0, 1125, 1920, 1080), Crop(decoded, 0, 0, 1920, 1080)), 40.0);
    EXPECT_EQ(frame.at(960, 1100), 0u);
}

TEST(NativeResolution, ThePicturesAspectIsKeptBothWays) {
    constexpr uint32_t kColour = 0xC08040;
    const struct {
        int eyeWidth, eyeHeight;
        const char* screen;
        int left, top, right, bottom;  // where the picture lands
    } cases[] = {
        {1440, 1080, "1920x1080", 240, 0, 1680, 1080},  // 4:3 on 16:9: bars left and right
        {1920, 1080, "1280x1024", 0, 152, 1280, 872},   // 16:9 on 5:4: bars above and below
        {800, 600, "1920x1080", 240, 0, 1680, 1080},    // enlarged as well
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.eyeWidth) + "x" + std::to_string(c.eyeHeight) + " on " + c.screen);
        Scenario s;
        ovtest::WriteBmp24(s.path("pair.bmp"), Image(2 * c.eyeWidth, c.eyeHeight, kColour));
        RunResult run;
        const Image shown = Screen(s, "left", c.screen, &run);
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        EXPECT_EQ(shown.at(c.left, c.top), kColour);
        EXPECT_EQ(shown.at(c.right - 1, c.bottom - 1), kColour);
        EXPECT_EQ(shown.at((c.left + c.right) / 2, (c.top + c.bottom) / 2), kColour);
        // Black just outside, wherever there is an outside.
        EXPECT_EQ(c.left > 0 ? shown.at(c.left - 1, c.top) : 0u, 0u);
        EXPECT_EQ(c.top > 0 ? shown.at(c.left, c.top - 1) : 0u, 0u);
        EXPECT_EQ(c.right < shown.width ? shown.at(c.right, c.bottom - 1) : 0u, 0u);
        EXPECT_EQ(c.bottom < shown.height ? shown.at(c.right - 1, c.bottom) : 0u, 0u);
    }
}

TEST(NativeResolution, AGreyRampKeepsAllItsSteps) {
    // 256 steps of 8 pixels, shrunk to 1920 wide: every grey level stays,
    // where the 16-bit mode has at most 64 greens and 32 reds and blues.
    Image eye(2048, 1152);
    for (int y = 0; y < eye.height; ++y)
        for (int x = 0; x < eye.width; ++x) eye.set(x, y, uint32_t(x / 8) * 0x010101);
    for (const char* resolution : {"native", "mode"}) {
        SCOPED_TRACE(resolution);
        Scenario s;
        ovtest::WriteBmp24(s.path("ramp.bmp"), SideBySide(eye, eye));
        s.env("OCULVIEW_RESOLUTION", resolution);
        RunResult run;
        const Image shown = Screen(s, "left", "1920x1080", &run);
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        std::set<uint32_t> greys;
        for (int x = 0; x < shown.width; ++x) {
            const uint32_t c = shown.at(x, shown.height / 2);
            if ((c >> 16) == (c & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF)) greys.insert(c & 0xFF);
        }
        if (std::string(resolution) == "native")
            EXPECT_EQ(greys.size(), 256u);
        else
            EXPECT_LE(greys.size(), 64u);
    }
}

// Rows of the capture holding the name's blue background near the top-left
// corner of the area that starts at (left, top).
int NameRows(const Image& shown, int left, int top) {
    int rows = 0;
    for (int y = top; y < top + 100; ++y) {
        bool blue = false;
        for (int x = left; x < left + 40; ++x) blue |= shown.at(x, y) == 0x0000FF;
        rows += blue;
    }
    return rows;
}

TEST(NativeResolution, TheNameAndTheDeleteBoxAreDrawnAtTheScreensScale) {
    Scenario s;
    ovtest::WriteBmp24(s.path("grey.bmp"), Image(3840, 1080, 0x606060));
    const std::string named = s.work("named.png"), asked = s.work("asked.png");
    s.env("OCULVIEW_STEREO", "side-by-side")
        .env("OCULVIEW_SCREEN", "1920x1080")
        .script("key F1\nscreen " + named + "\nkey DELETE\nscreen " + asked + "\nkey N\nkey ESCAPE\n");
    RunResult run = s.run();
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    Image shown;
    ASSERT_TRUE(ovtest::ReadPng(named, &shown));
    // Each 16:9 eye fills the middle of its half: 960 x 540 from row 270.
    // The name is the left eye's alone, its text at the eye's scale of
    // 540 / 480 rather than a 13-pixel line blown up.
    const int rows = NameRows(shown, 0, 270);
    EXPECT_GE(rows, 16);
    EXPECT_LE(rows, 22);
    EXPECT_EQ(NameRows(shown, 960, 270), 0);
    EXPECT_EQ(shown.at(480, 540), 0x606060u);
    EXPECT_EQ(shown.at(480, 200), 0u);

    ASSERT_TRUE(ovtest::ReadPng(asked, &shown));
    // Yes and No in each eye's half, each box whole at one screen pixel a
    // box pixel, as on a desktop of this size.
    const auto inLeft = ovtest::xvfb::FindButtons(shown, 0, 0, 960, 1080);
    const auto inRight = ovtest::xvfb::FindButtons(shown, 960, 0, 1920, 1080);
    ASSERT_EQ(inLeft.size(), 2u);
    ASSERT_EQ(inRight.size(), 2u);
    EXPECT_EQ(inRight[0].first - inLeft[0].first, 960);
    EXPECT_EQ(inRight[0].second, inLeft[0].second);
    EXPECT_NEAR(inLeft[0].second, 540, 120);
}

// The bounding box of the white pixels in [left, right) of the capture,
// stretched to twice its width as a television shows a half.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box WhiteStretched(const Image& shown, int left, int right) {
    Box box;
    for (int y = 0; y < shown.height; ++y)
        for (int x = left; x < right; ++x)
            if (shown.at(x, y) == 0xFFFFFF) {
                box.left = std::min(box.left, 2 * (x - left));
                box.right = std::max(box.right, 2 * (x - left) + 2);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

TEST(NativeResolution, HalfSideBySideFusesAfterATelevisionsStretch) {
    // 4:3 eyes with a square in the same place of each.
    Image eye(1440, 1080, 0x204060);
    for (int y = 400; y < 600; ++y)
        for (int x = 300; x < 500; ++x) eye.set(x, y, 0xFFFFFF);
    Scenario s;
    ovtest::WriteBmp24(s.path("pair.bmp"), SideBySide(eye, eye));
    RunResult run;
    const Image shown = Screen(s, "half-side-by-side", "1920x1080", &run);
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    ASSERT_EQ(shown.width, 1920);
    const Box left = WhiteStretched(shown, 0, 960), right = WhiteStretched(shown, 960, 1920);
    ASSERT_GE(left.right, 0);
    EXPECT_NEAR(left.left, right.left, 2);
    EXPECT_NEAR(left.right, right.right, 2);
    EXPECT_EQ(left.top, right.top);
    EXPECT_EQ(left.bottom, right.bottom);
    // After the stretch the picture has its own shape: 4:3, pillarboxed,
    // so the square is square again and lies 240 + 300 from the left.
    EXPECT_NEAR(left.right - left.left, left.bottom - left.top, 4);
    EXPECT_NEAR(left.left, 240 + 300, 3);
}

TEST(NativeResolution, TheModeSettingShowsTheDisplayModesOwnPixels) {
    // The screen is then the left eye's surface itself, as the eyes capture
    // shows it, pixel for pixel.
    Scenario s;
    ovtest::WriteJpeg(s.path("pair.jps"), SideBySide(Busy(1920, 1080, 7), Busy(1920, 1080, 0)));
    s.env("OCULVIEW_RESOLUTION", "mode");
    RunResult run;
    const Image shown = Screen(s, "left", "1920x1080", &run, "eyes " + s.work("eyes.png") + "\n");
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    Image eyes;
    ASSERT_TRUE(ovtest::ReadPng(s.work("eyes.png"), &eyes));
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    EXPECT_EQ(shown.rgb, Crop(eyes, 0, 0, 640, 480).rgb);
}

TEST(NativeResolution, AnUnknownSettingStopsTheRun) {
    Scenario s;
    s.env("OCULVIEW_RESOLUTION", "nativ").script("key ESCAPE\n");
    RunResult run = s.run();
    EXPECT_EQ(run.exitStatus, 2) << run.describe();
    EXPECT_NE(run.stdErr.find("OCULVIEW_RESOLUTION"), std::string::npos) << run.stdErr;
}

}  // namespace
