// The headless device as the viewer meets it: the real program, run on a
// script in an empty picture folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/image.h"
#include "support/scenario.h"

namespace {

// With a comment and a wait as its only lines, the script reaches its end while the viewer is
// still open, which counts as a run that never closed, hence status 3 instead of 0.
TEST(HeadlessRun, ExhaustedScriptEndsWithStatus3) {
    ovtest::Scenario scenario;
    scenario.script("# nothing but time\nwait 2500\n");
    ovtest::RunResult run = scenario.run();
    ASSERT_FALSE(run.timedOut) << run.describe();
    EXPECT_EQ(run.exitStatus, 3) << run.describe();
    const ovtest::TraceLine* ended = run.first("script-ended");
    ASSERT_NE(ended, nullptr) << run.describe();
    // The match is exact, not a lower bound: trace time advances by the 2500 the script waits, and
    // the comment line adds nothing. Start-up time leaking into the trace clock would fail here.
    EXPECT_EQ(ended->t, 2500);
    EXPECT_NE(run.stdErr.find("script has ended"), std::string::npos) << run.stdErr;
    const ovtest::TraceLine* exit = run.first("exit");
    ASSERT_NE(exit, nullptr) << run.describe();
    EXPECT_EQ(exit->num("code"), 3);
}

TEST(HeadlessRun, UnknownCommandStopsTheRunWithStatus2NamingTheLine) {
    ovtest::Scenario scenario;
    scenario.script("wait 10\n\n# then\nkey NEXT\njump 3\nkey ESCAPE\n");
    ovtest::RunResult run = scenario.run();
    EXPECT_EQ(run.exitStatus, 2) << run.describe();
    EXPECT_NE(run.stdErr.find("line 5"), std::string::npos) << run.stdErr;
    EXPECT_NE(run.stdErr.find("jump"), std::string::npos) << run.stdErr;
    EXPECT_EQ(run.first("window-created"), nullptr) << "nothing runs before the script is known good";
}

TEST(HeadlessRun, CapturesTheNoPictureScreenForEachEyeAndTheScreen) {
    ovtest::Scenario scenario;
    const std::string eyes = scenario.work("eyes.png");
    const std::string screen = scenario.work("screen.png");
    scenario.env("OCULVIEW_STEREO", "side-by-side")
        .env("OCULVIEW_RESOLUTION", "mode")
        .script("eyes " + eyes + "\nscreen " + screen + "\nkey ESCAPE\n");
    ovtest::RunResult run = scenario.run();
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    ovtest::Image image;
    ASSERT_TRUE(ovtest::ReadPng(eyes, &image)) << run.describe();
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 480);
    // White text from (300, 230) in both eyes, on black.
    for (int eye = 0; eye < 2; ++eye) {
        // The minimums start far outside the image, so a capture without white text fails the
        // upper bounds on `left` and `top` as well as the pixel count.
        int white = 0, left = 1 << 30, top = 1 << 30;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // The left eye takes columns 0 to 639 and the right eye 640 to 1279, so `x` stays
                // relative to its own eye and both eyes are held to the same bounds.
                uint32_t c = image.at(eye * 640 + x, y);
                if (c == 0xFFFFFF) {
                    ++white;
                    left = std::min(left, x);
                    top = std::min(top, y);
                } else if (y < 230 || x < 300) {
                    // Only pixels that are not white get here. A stray white one above or left of
                    // the text pulls `left` or `top` down instead and fails the range checks after
                    // the loop. To the right of and below (300, 230) other colours are accepted.
                    EXPECT_EQ(c, 0u) << eye << " " << x << "," << y;
                }
            }
        EXPECT_GT(white, 100) << eye;
        EXPECT_GE(left, 300);
        EXPECT_LE(left, 303);
        EXPECT_GE(top, 230);
        EXPECT_LE(top, 236);
    }
    // The side-by-side output frame is the screen in exclusive mode.
    ovtest::Image shown;
    ASSERT_TRUE(ovtest::ReadPng(screen, &shown));
    EXPECT_EQ(shown.width, 1280);
    EXPECT_EQ(shown.height, 480);
    EXPECT_EQ(shown.rgb, image.rgb);
}

TEST(HeadlessRun, EyesWithoutAStereoChainTraceUnavailable) {
    ovtest::Scenario scenario;
    const std::string eyes = scenario.work("eyes.png");
    const std::string screen = scenario.work("screen.png");
    scenario.env("OCULVIEW_STEREO", "none")
        .env("OCULVIEW_RESOLUTION", "mode")
        .script("eyes " + eyes + "\nscreen " + screen + "\nkey RETURN\n");
    ovtest::RunResult run = scenario.run();
    EXPECT_FALSE(ovtest::FileExists(eyes));
    int box = run.indexOf("message-box");
    int unavailable = run.indexOf("eyes-unavailable");
    // `box` has to be a real position before the next comparison means anything. The order shows
    // that the `eyes` line was carried out with the message box already up, before `key RETURN`
    // answered it.
    ASSERT_GE(box, 0) << run.describe();
    EXPECT_GT(unavailable, box) << run.describe();
    // The box is on the screen over the black display mode.
    ovtest::Image shown;
    ASSERT_TRUE(ovtest::ReadPng(screen, &shown)) << run.describe();
    EXPECT_EQ(shown.width, 640);
    EXPECT_EQ(shown.height, 480);
    EXPECT_EQ(shown.at(0, 0), 0u);
    int face = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) face += shown.at(x, y) == 0xC0C0C0u;
    EXPECT_GT(face, 5000) << "the box's face";
}

// The part of a capture that the Delete box changed, in one eye's band of
// the output (the whole output where the eyes share every pixel's place).
struct Changed {
    // `right` and `bottom` are exclusive: a single changed pixel at (3, 5) gives left 3, right 4,
    // top 5, bottom 6, so the width is `right - left` = 1. With no change the edges keep their
    // starting values and form no rectangle, so check `any()` before using them.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int pixels = 0;
    bool any() const { return pixels > 0; }
};

// Results are relative to (`x0`, `y0`), which lets the bands of two eyes be compared directly.
// Both images must cover the whole band, since nothing here checks the bounds.
Changed Diff(const ovtest::Image& before, const ovtest::Image& after, int x0, int y0, int w, int h) {
    Changed c;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (before.at(x0 + x, y0 + y) != after.at(x0 + x, y0 + y)) {
                ++c.pixels;
                c.left = std::min(c.left, x);
                c.top = std::min(c.top, y);
                c.right = std::max(c.right, x + 1);
                c.bottom = std::max(c.bottom, y + 1);
            }
    return c;
}

// The screen before and while the Delete box is up, in `mode`.
void CaptureDeleteBox(const char* mode, ovtest::Image* before, ovtest::Image* after) {
    // The ASSERT macros return from this helper only, not from the test that calls it, so each
    // caller has to check HasFatalFailure() before it uses the images.
    ovtest::Scenario scenario;
    ovtest::Image picture(64, 32, 0x3050A0);
    // The white line covers x 0 to 31 of row 5, so the two halves of the picture differ.
    for (int x = 0; x < 32; ++x) picture.set(x, 5, 0xFFFFFF);
    ovtest::WriteBmp24(scenario.path("a.bmp"), picture);
    const std::string first = scenario.work("before.png"), second = scenario.work("after.png");
    // The second capture is taken while the box waits for its answer. Button 7 is IDNO, which
    // closes the box by declining the deletion, so that ESCAPE then reaches the viewer.
    scenario.env("OCULVIEW_STEREO", mode)
        .script("screen " + first + "\nkey DELETE\nscreen " + second + "\nclick 7\nkey ESCAPE\n");
    ovtest::RunResult run = scenario.run();
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    ASSERT_NE(run.first("message-box"), nullptr) << run.describe();
    ASSERT_TRUE(ovtest::ReadPng(first, before));
    ASSERT_TRUE(ovtest::ReadPng(second, after));
    ASSERT_EQ(before->width, after->width);
    ASSERT_EQ(before->height, after->height);
}

TEST(HeadlessRun, TheDeleteBoxIsWholeInEachEyeAtTheSamePlace) {
    const struct {
        const char* mode;
        bool sideBySide;  // else one eye above the other
    } cases[] = {
        {"side-by-side", true}, {"half-side-by-side", true}, {"top-bottom", false}, {"half-top-bottom", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ovtest::Image before, after;
        CaptureDeleteBox(c.mode, &before, &after);
        if (HasFatalFailure()) return;
        const int w = c.sideBySide ? before.width / 2 : before.width;
        const int h = c.sideBySide ? before.height : before.height / 2;
        // The offset from a pixel of the first eye to its twin in the second. A 1280x480
        // side-by-side capture gives w 640, h 480 and the offset (640, 0); a 640x960 top-bottom
        // one gives the same band and (0, 480).
        const int dx = c.sideBySide ? w : 0, dy = c.sideBySide ? 0 : h;
        const Changed left = Diff(before, after, 0, 0, w, h);
        const Changed right = Diff(before, after, dx, dy, w, h);
        ASSERT_TRUE(left.any());
        ASSERT_TRUE(right.any()) << "the box is seen by the right eye too";
        EXPECT_EQ(left.left, right.left);
        EXPECT_EQ(left.top, right.top);
        EXPECT_EQ(left.right, right.right);
        EXPECT_EQ(left.bottom, right.bottom);
        // Whole: clear of the split between the eyes, and the same pixels.
        EXPECT_GT(left.left, 0);
        EXPECT_GT(left.top, 0);
        EXPECT_LT(left.right, w);
        EXPECT_LT(left.bottom, h);
        int same = 0, face = 0;
        for (int y = left.top; y < left.bottom; ++y)
            for (int x = left.left; x < left.right; ++x) {
                // Both sides come from `after`, so this compares the eyes with each other over the
                // full rectangle, including pixels the box left unchanged.
                same += after.at(x, y) == after.at(dx + x, dy + y);
                face += after.at(x, y) == 0xC0C0C0u;
            }
        EXPECT_EQ(same, (left.right - left.left) * (left.bottom - left.top));
        EXPECT_GT(face, (left.right - left.left) * (left.bottom - left.top) / 3) << "the box's face";
    }
}

TEST(HeadlessRun, TheDeleteBoxLooksTheSameInTheAnaglyphAndInterleavedModes) {
    ovtest::Image before, reference;
    CaptureDeleteBox("anaglyph", &before, &reference);
    if (HasFatalFailure()) return;
    const Changed box = Diff(before, reference, 0, 0, before.width, before.height);
    ASSERT_TRUE(box.any());
    EXPECT_GT(box.right - box.left, 150);
    for (const char* mode : {"anaglyph-color", "row-interleaved", "column-interleaved", "checkerboard"}) {
        SCOPED_TRACE(mode);
        ovtest::Image after;
        // This overwrites `before`. From the first capture only `box` and `reference` are still
        // needed, and both were taken before the loop.
        CaptureDeleteBox(mode, &before, &after);
        if (HasFatalFailure()) return;
        int differ = 0;
        // The comparison stays inside the box's rectangle because outside it the modes may combine
        // the two eyes' pictures differently.
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) differ += after.at(x, y) != reference.at(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST(HeadlessRun, EachPictureChangeIsPresentedOnce) {
    ovtest::Scenario scenario;
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 3; ++i)
        ovtest::WriteBmp24(scenario.path(std::string(1, char('a' + i)) + ".bmp"), ovtest::Image(64, 32, colours[i]));
    const std::string eyes = scenario.work("eyes.png");
    scenario.script("key NEXT\nkey NEXT\neyes " + eyes + "\nkey ESCAPE\n");
    ovtest::RunResult run = scenario.run();
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    // The first picture and two changes: each a new left and a new right
    // eye, shown together in one frame.
    EXPECT_EQ(run.all("present").size(), 3u) << run.describe();
    ovtest::Image shown;
    ASSERT_TRUE(ovtest::ReadPng(eyes, &shown));
    // Two NEXT keys lead from a.bmp past b.bmp to c.bmp, the blue one. The second sample lies 640
    // columns further on, at the same spot in the right eye.
    EXPECT_EQ(shown.at(320, 240), 0x0000FFu);
    EXPECT_EQ(shown.at(960, 240), 0x0000FFu);
}

// The size of the first-run prompt on the desktop, or with `fault` of the
// box that reports it over the black of exclusive mode: what is not
// background. The box is centred on the screen.
void BoxSize(const char* screen, const char* fault, int* width, int* height) {
    // Without a fault, `-R` brings up the prompt and button 2, IDCANCEL, dismisses it; with one,
    // RETURN answers the error box. Both ways must end with status 0.
    ovtest::Scenario scenario;
    const std::string shot = scenario.work("box.png");
    scenario.env("OCULVIEW_SCREEN", screen).script("screen " + shot + (fault ? "\nkey RETURN\n" : "\nclick 2\n"));
    if (fault)
        scenario.env("OCULVIEW_FAULTS", fault);
    else
        scenario.args({"-R"});
    ovtest::RunResult run = scenario.run();
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    ovtest::Image image;
    ASSERT_TRUE(ovtest::ReadPng(shot, &image));
    const uint32_t background = fault ? 0x000000u : 0x3A6EA5u;
    // The edges start inverted, so a capture of nothing but background gives a negative width,
    // -1920 on a 1920 wide screen. The centring checks still hold then; it is the caller's minimum
    // width that rejects it.
    int left = image.width, top = image.height, right = 0, bottom = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != background) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    *width = right - left;
    *height = bottom - top;
    // `left + right` is twice the box's centre, so a difference of 2 allows one pixel off centre.
    // A box from 860 to 1061 on a 1920 wide screen sums to 1921, a difference of 1.
    EXPECT_LE(std::abs((left + right) - image.width), 2);
    EXPECT_LE(std::abs((top + bottom) - image.height), 2);
}

TEST(HeadlessRun, DialogsAndBoxesScaleWithTheDesktopHeightOver1080) {
    // The prompt before the display is set up, and the box of a display mode
    // that cannot be set, shown while the desktop is still the screen.
    for (const char* fault : {static_cast<const char*>(nullptr), "SetDisplayMode"}) {
        SCOPED_TRACE(fault ? fault : "prompt");
        // The zeros matter when BoxSize stops at a failed ASSERT without storing a size: the
        // checks below then fail instead of reading unset values.
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0, w0 = 0, h0 = 0;
        BoxSize("1920x1080", fault, &w1, &h1);
        BoxSize("3840x2160", fault, &w2, &h2);
        BoxSize("1280x720", fault, &w0, &h0);
        ASSERT_GT(w1, 100);
        // 2160 / 1080 doubles the box, while 720 / 1080 would shrink it to two thirds, so the
        // scale is held at one and the 1280x720 box matches the 1920x1080 one.
        EXPECT_EQ(w2, 2 * w1);
        EXPECT_EQ(h2, 2 * h1);
        EXPECT_EQ(w0, w1) << "never below one";
        EXPECT_EQ(h0, h1);
    }
}

// The dynamic loader names every library it maps (LD_DEBUG=files).
TEST(HeadlessRun, StartsWithoutLoadingSdlWhichOnlyTheSdlDeviceLoads) {
    ovtest::Scenario headless;
    headless.env("LD_DEBUG", "files").script("key ESCAPE\n");
    ovtest::RunResult run = headless.run();
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    // This proves that the loader's report reached stderr. Without it the two absence checks below
    // would pass on empty output.
    ASSERT_NE(run.stdErr.find("libc.so"), std::string::npos) << "the loader reports its libraries";
    EXPECT_EQ(run.stdErr.find("libSDL2"), std::string::npos);
    EXPECT_EQ(run.stdErr.find("libX11"), std::string::npos);

    // The sdl device, on a session without a display: it loads SDL, finds
    // no screen and says so.
    ovtest::Scenario real;
    // Both display variables are removed so that the outcome does not depend on the session the
    // tests run in.
    real.env("LD_DEBUG", "files").env("OCULVIEW_DEVICE", "sdl").unsetEnv("DISPLAY").unsetEnv("WAYLAND_DISPLAY");
    // Naming a driver keeps SDL from falling back to another one that needs no display.
    run = real.env("SDL_VIDEODRIVER", "offscreen-none").run();
    EXPECT_NE(run.stdErr.find("libSDL2"), std::string::npos) << run.describe();
    EXPECT_NE(run.stdErr.find("cannot open a display"), std::string::npos) << run.stdErr;
}

}  // namespace
