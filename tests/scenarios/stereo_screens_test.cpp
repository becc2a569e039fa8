// Stereo output as the screen receives it: the half formats as a 3-D
// television stretches them back, the anaglyph pairs through their
// glasses' colours, and frame packing on the screens of its signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>

#include "scenarios/sdl_xvfb.h"
#include "support/image.h"
#include "support/scenario.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

// A rectangle in one eye's 640 x 480 view, with right and bottom just past its end.
struct Mark {
    int left, top, right, bottom;
};

// A 1280 x 480 bitmap: the left eye's view in its left half.
void WritePair(const Scenario& s, uint32_t background, const Mark& leftMark, const Mark& rightMark) {
    Image pair(1280, 480, background);
    // The right eye's view starts at column 640, so its mark at 400..500 lands on columns
    // 1040..1139 of the bitmap. A mark must stay within its own view, or it would spill into the
    // other eye's or off the bitmap.
    for (int eye = 0; eye < 2; ++eye) {
        const Mark& m = eye == 0 ? leftMark : rightMark;
        for (int y = m.top; y < m.bottom; ++y)
            for (int x = m.left; x < m.right; ++x) pair.set(640 * eye + x, y, 0xFFFFFF);
    }
    ovtest::WriteBmp24(s.path("pair.bmp"), pair);
}

// The first picture's screen capture in `mode` on a screen of that size.
Image Screen(Scenario& s, const std::string& mode, const std::string& size, RunResult* run) {
    // Mode and size are part of the name, so captures of different settings in one scenario do not
    // overwrite each other.
    const std::string capture = s.work("screen-" + mode + "-" + size + ".png");
    s.env("OCULVIEW_STEREO", mode).env("OCULVIEW_SCREEN", size).script("screen " + capture + "\nkey ESCAPE\n");
    *run = s.run();
    // An ASSERT cannot be used in a function that returns a value, so a missing capture is
    // recorded as a failure and the image is returned anyway. Callers therefore assert the exit
    // status and the size before they read pixels.
    Image image;
    EXPECT_TRUE(ovtest::ReadPng(capture, &image)) << run->describe();
    return image;
}

// Grows around the points added to it. It starts inside out, so the first point sets all four
// sides: adding only (5, 7) gives 5,7 - 6,8. With no point it stays inside out.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
    std::string describe() const {
        return std::to_string(left) + "," + std::to_string(top) + " - " + std::to_string(right) + "," +
               std::to_string(bottom);
    }
};

// One half of a half-format frame stretched back to the whole frame, by
// the nearest source pixel, as the television does.
Image Stretched(const Image& frame, bool sideBySide, int half) {
    Image out(frame.width, frame.height);
    const int hw = sideBySide ? frame.width / 2 : frame.width, hh = sideBySide ? frame.height : frame.height / 2;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            // Takes the source column under the centre of the target pixel. With 1920 columns from
            // a half of 960, columns 0 and 1 read 0, column 2 reads 1 and column 1919 reads 959;
            // the second half adds 960.
            const int sx = int((2LL * x + 1) * hw / (2LL * frame.width)) + (sideBySide ? half * hw : 0);
            const int sy = int((2LL * y + 1) * hh / (2LL * frame.height)) + (sideBySide ? 0 : half * hh);
            out.set(x, y, frame.at(sx, sy));
        }
    return out;
}

TEST(StereoScreens, HalfFormatsPutBothEyesOnTheSamePlaceOnceTheTelevisionStretchesThem) {
    // Both eyes show the same scene at the screen's plane: a grey 4:3
    // picture with a white square.
    for (const char* mode : {"half-side-by-side", "half-top-bottom"}) {
        // One screen is wider than 4:3 and one is narrower, so the picture is limited once by the
        // height (1440 x 1080) and once by the width (1280 x 960).
        for (const auto& [size, w, h] : {std::tuple{"1920x1080", 1920, 1080}, std::tuple{"1280x1024", 1280, 1024}}) {
            SCOPED_TRACE(std::string(mode) + " on " + size);
            Scenario s;
            // Equal marks mean no shift between the eyes, so any difference found later comes from
            // the output format. The grey background lets the picture's extent be told from the
            // black bars.
            WritePair(s, 0x808080, Mark{300, 200, 340, 260}, Mark{300, 200, 340, 260});
            RunResult run;
            const Image frame = Screen(s, mode, size, &run);
            ASSERT_EQ(run.exitStatus, 0) << run.describe();
            ASSERT_EQ(frame.width, w);
            ASSERT_EQ(frame.height, h);
            Box picture[2], mark[2];
            for (int eye = 0; eye < 2; ++eye) {
                const Image seen = Stretched(frame, std::string(mode) == "half-side-by-side", eye);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const uint32_t c = seen.at(x, y);
                        // Anything that is not black belongs to the picture, including the mark.
                        // Only pure white belongs to the mark.
                        if (c != 0) picture[eye].add(x, y);
                        if (c == 0xFFFFFF) mark[eye].add(x, y);
                    }
            }
            // The same columns and rows for both eyes (one pixel of rounding
            // at most), and the picture's own aspect, centred.
            for (const Box* b : {picture, mark}) {
                EXPECT_LE(std::abs(b[0].left - b[1].left), 1) << b[0].describe() << " / " << b[1].describe();
                EXPECT_LE(std::abs(b[0].right - b[1].right), 1) << b[0].describe() << " / " << b[1].describe();
                EXPECT_LE(std::abs(b[0].top - b[1].top), 1) << b[0].describe() << " / " << b[1].describe();
                EXPECT_LE(std::abs(b[0].bottom - b[1].bottom), 1) << b[0].describe() << " / " << b[1].describe();
            }
            // The left eye's box is enough here, since the checks above have tied the right eye's
            // to it within a pixel.
            const int pw = picture[0].right - picture[0].left, ph = picture[0].bottom - picture[0].top;
            EXPECT_NEAR(double(pw) / ph, 4.0 / 3.0, 0.01) << picture[0].describe();
            // Compares the margins on opposite sides. A picture 1440 wide on 1920 has 240 on each,
            // and rounding may move them apart by up to 2.
            EXPECT_LE(std::abs(picture[0].left - (w - picture[0].right)), 2) << picture[0].describe();
            EXPECT_LE(std::abs(picture[0].top - (h - picture[0].bottom)), 2) << picture[0].describe();
            // A picture could be centred with the right aspect and still be too small, so one of
            // its sides must fill the screen.
            EXPECT_TRUE(pw == w || ph == h) << "as large as the screen allows: " << picture[0].describe();
        }
    }
}

// Gives each eye a white square where the other eye sees black, so each spot shows what one eye
// alone contributes.
TEST(StereoScreens, EachAnaglyphPairGivesEachEyeItsFilterColour) {
    // White seen by one eye only comes out in that eye's filter colour:
    // the projection of white through each mode's matrices.
    const struct {
        const char* mode;
        uint32_t left, right;
    } cases[] = {
        {"anaglyph", 0xFF0000, 0x00FFFF},
        {"anaglyph-green-magenta", 0x00FF00, 0xFF00FF},
        {"anaglyph-amber-blue", 0xFFF900, 0x0040FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Scenario s;
        WritePair(s, 0x000000, Mark{100, 100, 200, 200}, Mark{400, 250, 500, 350});
        // With this setting the captured frame is 640 wide, as asserted below, so positions in an
        // eye's view can be used directly as frame positions.
        s.env("OCULVIEW_RESOLUTION", "mode");
        RunResult run;
        const Image frame = Screen(s, c.mode, "1920x1080", &run);
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        ASSERT_EQ(frame.width, 640);
        // The points lie in the middle of the left mark and the right mark, away from edges where
        // scaling could blend colours, so exact values can be expected. The third point is outside
        // both marks.
        EXPECT_EQ(frame.at(150, 150), c.left);
        EXPECT_EQ(frame.at(450, 300), c.right);
        EXPECT_EQ(frame.at(320, 50), 0u);
    }
}

// The left eye's view in the top band and the right eye's in the bottom
// one, each 4:3 inside its band, the gap and bars black.
void ExpectFramePacked(const Image& frame, int band, int gap) {
    // Each eye is 4:3 at the full height of its band. A band of 1080 on a frame 1920 wide gives
    // eyes 1440 wide starting at column 240; a band of 720 on 1280 gives 960 starting at 160.
    const int w = frame.width, eyeWidth = band * 4 / 3, x0 = (w - eyeWidth) / 2;
    for (int y = 0; y < frame.height; ++y) {
        // With a band of 1080 and a gap of 45, the top eye has rows 0..1079, the gap 1080..1124
        // and the bottom eye 1125..2204.
        const bool top = y < band, bottom = y >= band + gap && y < 2 * band + gap;
        // Only every seventh column is read, but every row is, so a gap or band that is off by a
        // single row still shows.
        for (int x = 0; x < w; x += 7) {
            const uint32_t c = frame.at(x, y);
            // Two columns on each side of the picture's edges are left out, as rounding or
            // blending may fall there.
            if ((!top && !bottom) || x < x0 - 2 || x >= x0 + eyeWidth + 2) {
                // A failed ASSERT leaves only this function. The calling test carries on with its
                // next statement.
                ASSERT_LT(c & 0xFF, 24u) << "black outside the eyes at " << x << "," << y;
                ASSERT_LT(c >> 8 & 0xFF, 24u) << "black outside the eyes at " << x << "," << y;
            }
        }
    }
    // The marks: the left eye's square at (100..200, 100..200) of its view,
    // the right eye's at (400..500, 250..350).
    const double scale = band / 480.0;
    // Turns a point of the 640 x 480 view into a frame position. With a band of 1080 the scale is
    // 2.25, so the right mark's (450, 300) in the lower band is read at 240 + 1012 = 1252 across
    // and 1125 + 675 = 1800 down.
    auto at = [&](int ex, int ey, int top) { return frame.at(x0 + int(ex * scale), top + int(ey * scale)); };
    // Each mark must be bright in its own band and absent from the other one, so swapped eyes or
    // the same view in both bands would fail.
    EXPECT_GT(at(150, 150, 0) & 0xFF, 200u);
    EXPECT_LT(at(450, 300, 0) & 0xFF, 40u);
    EXPECT_GT(at(450, 300, band + gap) & 0xFF, 200u);
    EXPECT_LT(at(150, 150, band + gap) & 0xFF, 40u);
    EXPECT_GT(at(320, 50, 0) >> 16, 40u) << "the eye's own background";
}

// Red 96, green and blue 32. The blue is low enough to pass as "no mark" (below 40), yet green and
// blue are too high to pass as black (below 24), so background that spills into the bars or the
// gap is noticed.
constexpr uint32_t kBackground = 0x602020;

TEST(StereoScreens, FramePackingFillsTheBandsOfItsTwoScreens) {
    // The heights follow from the bands: 2 x 1080 + 45 = 2205 and 2 x 720 + 30 = 1470.
    for (const auto& [size, band, gap] : {std::tuple{"1920x2205", 1080, 45}, std::tuple{"1280x1470", 720, 30}}) {
        SCOPED_TRACE(size);
        Scenario s;
        WritePair(s, kBackground, Mark{100, 100, 200, 200}, Mark{400, 250, 500, 350});
        RunResult run;
        const Image frame = Screen(s, "frame-packing", size, &run);
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        ASSERT_EQ(frame.height, 2 * band + gap);
        ExpectFramePacked(frame, band, gap);
    }
}

TEST(StereoScreens, FramePackingOnAnotherScreenCannotHaveTheStereoChain) {
    Scenario s;
    WritePair(s, kBackground, Mark{100, 100, 200, 200}, Mark{400, 250, 500, 350});
    // RETURN answers the error box. The run's exit status is not checked; the box and the standard
    // error text are the result.
    s.env("OCULVIEW_STEREO", "frame-packing").env("OCULVIEW_SCREEN", "1920x1080").script("key RETURN\n");
    const RunResult run = s.run();
    const ovtest::TraceLine* box = run.first("message-box");
    ASSERT_NE(box, nullptr) << run.describe();
    EXPECT_EQ(box->str("text"), "CreateSurface FAILED");
    // The message has to name the two sizes that would work as well as the size that was found.
    EXPECT_NE(run.stdErr.find("1920x2205 or 1280x1470"), std::string::npos) << run.stdErr;
    EXPECT_NE(run.stdErr.find("1920x1080"), std::string::npos) << run.stdErr;
}

TEST(SdlStereoScreens, FramePackingInARealWindowOnItsTwoScreens) {
    using namespace ovtest::xvfb;
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    for (const auto& [w, h, band, gap] : {std::tuple{1920, 2205, 1080, 45}, std::tuple{1280, 1470, 720, 30}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Server server(w, h);
        ASSERT_TRUE(server.ok()) << server.error();
        // Two scenarios with the same picture: this one runs in a real window, and the headless
        // one below supplies the frame expected on screen.
        Scenario real;
        WritePair(real, kBackground, Mark{100, 100, 200, 200}, Mark{400, 250, 500, 350});
        Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", "frame-packing"}});
        ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
        Scenario headless;
        WritePair(headless, kBackground, Mark{100, 100, 200, 200}, Mark{400, 250, 500, 350});
        RunResult run;
        const Image expected = Screen(headless, "frame-packing", std::to_string(w) + "x" + std::to_string(h), &run);
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        // A "present" line in the trace does not mean the X screen already shows the frame, so the
        // comparison is repeated until it fits or the time is up.
        const Difference d = ScreenMatches(server, expected, real.work("window.png"));
        EXPECT_TRUE(Close(d)) << d.describe();
        Image shot;
        ASSERT_TRUE(server.screenshot(real.work("shot.png"), &shot));
        // Agreement with the headless frame alone would also hold if both were wrong in the same
        // way, so the layout of the real screen is checked on its own.
        ExpectFramePacked(shot, band, gap);
        ASSERT_TRUE(server.xdotool({"key", "Escape"}));
        EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
    }
}

// Compares the window with the headless frame without stretching it back. That the headless layout
// is right for both eyes is the matter of the half-format test above.
TEST(SdlStereoScreens, HalfFormatsInARealWindowAreTheFrameTheTelevisionGets) {
    using namespace ovtest::xvfb;
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    for (const auto& [mode, w, h] :
         {std::tuple{"half-side-by-side", 1920, 1080}, std::tuple{"half-top-bottom", 1280, 1024}}) {
        SCOPED_TRACE(std::string(mode) + " " + std::to_string(w) + "x" + std::to_string(h));
        Scenario headless;
        WritePair(headless, 0x808080, Mark{300, 200, 340, 260}, Mark{300, 200, 340, 260});
        RunResult run;
        const Image expected = Screen(headless, mode, std::to_string(w) + "x" + std::to_string(h), &run);
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        // Declared before the viewer and so destroyed after it, which keeps the display up until
        // the viewer has gone.
        Server server(w, h);
        ASSERT_TRUE(server.ok()) << server.error();
        Scenario real;
        WritePair(real, 0x808080, Mark{300, 200, 340, 260}, Mark{300, 200, 340, 260});
        Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", mode}});
        ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
        const Difference d = ScreenMatches(server, expected, real.work("window.png"));
        EXPECT_TRUE(Close(d)) << d.describe();
        ASSERT_TRUE(server.xdotool({"key", "Escape"}));
        EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
    }
}

TEST(SdlStereoScreens, AClickOnEitherEyesBoxAnswersIt) {
    // The Delete box lies in both eyes' places; a click on the right eye's
    // No, or on the lower band's No of frame packing, is a click on No.
    using namespace ovtest::xvfb;
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    // Covers halves side by side and bands one above the other, with both resolution settings,
    // since a click has to be mapped back to the box differently in each case.
    for (const auto& [mode, w, h, resolution] :
         {std::tuple{"half-side-by-side", 1920, 1080, "mode"}, std::tuple{"frame-packing", 1280, 1470, "mode"},
          std::tuple{"side-by-side", 1920, 1080, "native"}, std::tuple{"frame-packing", 1280, 1470, "native"}}) {
        SCOPED_TRACE(std::string(mode) + " " + resolution);
        Server server(w, h);
        ASSERT_TRUE(server.ok()) << server.error();
        Scenario real;
        WritePair(real, 0x808080, Mark{300, 200, 340, 260}, Mark{300, 200, 340, 260});
        Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", mode}, {"OCULVIEW_RESOLUTION", resolution}});
        // Four buttons, as each eye shows a Yes and a No. The result may hold fewer after a
        // timeout, hence the exact check that follows.
        std::vector<std::pair<int, int>> buttons = OpenTheDeleteBox(server, viewer, real.work("box.png"), 4);
        ASSERT_EQ(buttons.size(), 4u) << "Yes and No in each eye\n" << viewer.describe();
        // Left to right in a side-by-side frame; in frame packing the two
        // boxes lie one above the other, so the lower No is the lowest
        // right-hand button.
        std::pair<int, int> no = buttons[3];
        if (std::string(mode) == "frame-packing") {
            // By height, the last two entries are the lower band's buttons, and the one further
            // right is No. For example, with buttons at (590, 300), (690, 300), (590, 1050) and
            // (690, 1050), the click goes to (690, 1050).
            std::sort(buttons.begin(), buttons.end(), [](auto a, auto b) { return a.second < b.second; });
            no = buttons[2].first > buttons[3].first ? buttons[2] : buttons[3];
        }
        // The move and the click go in one xdotool run, so the pointer is in place when button 1,
        // the left one, is pressed.
        ASSERT_TRUE(server.xdotool({"mousemove", std::to_string(no.first), std::to_string(no.second), "click", "1"}));
        ASSERT_TRUE(viewer.waitFor("message-box-ended")) << viewer.describe();
        for (const ovtest::TraceLine& line : viewer.trace()) {
            if (line.event == "message-box-ended") {
                // The box could also have ended with Yes, so the result is checked as well as the
                // end. 7 is the Windows value of IDNO.
                EXPECT_EQ(line.num("result"), 7) << "IDNO";
            }
        }
        EXPECT_EQ(viewer.count("file-deleted"), 0);
        ASSERT_TRUE(server.xdotool({"key", "Escape"}));
        EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
    }
}

TEST(SdlStereoScreens, FramePackingRefusedInARealWindowOnA1080pScreen) {
    using namespace ovtest::xvfb;
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    Server server(1920, 1080);
    ASSERT_TRUE(server.ok()) << server.error();
    Scenario real;
    WritePair(real, kBackground, Mark{100, 100, 200, 200}, Mark{400, 250, 500, 350});
    Viewer viewer(server, real, {}, {{"OCULVIEW_STEREO", "frame-packing"}});
    // The refusal appears as a message box in the window, so this waits for that instead of a
    // first picture.
    ASSERT_TRUE(viewer.waitFor("message-box")) << viewer.describe();
    bool failed = false;
    // Each message box overwrites the flag, so the last one in the trace decides.
    for (const ovtest::TraceLine& line : viewer.trace())
        if (line.event == "message-box") failed = line.str("text") == "CreateSurface FAILED";
    EXPECT_TRUE(failed) << viewer.describe();
    EXPECT_NE(viewer.stdErr().find("1920x2205 or 1280x1470"), std::string::npos) << viewer.stdErr();
    ASSERT_TRUE(server.xdotool({"key", "Return"}));
    // The exit status is not judged. The wait gives the viewer time to end by itself before the
    // destructor would kill it.
    viewer.waitExit();
}

}  // namespace
