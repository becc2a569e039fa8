// A frame as a device draws it: the boxes and the stereo driver's label in
// both eyes at the same place, in whichever way the mode packs the eyes.
#include <gtest/gtest.h>

#include "platform/device/frame_render.h"

namespace ov {
namespace {

// The views differ in red and blue and share their green, so a pixel tells which eye it came from;
// the box's grey matches neither.
constexpr uint32_t kLeft = 0x204060, kRight = 0x604020, kBox = 0xC0C0C0;

// The pixmap is painted while still writable and handed out as const, the form in which a Frame
// holds its views.
std::shared_ptr<const Pixmap> Filled(int w, int h, uint32_t rgb, int bpp = 32) {
    std::shared_ptr<Pixmap> p = CreatePixmap(w, h, bpp);
    FillPixmap(*p, RECT{0, 0, w, h}, rgb);
    return p;
}

Frame StereoFrame(stereo::Mode mode) {
    Frame frame;
    frame.exclusive = true;
    frame.viewWidth = 640;
    frame.viewHeight = 480;
    frame.displayModeSet = true;
    frame.left = Filled(640, 480, kLeft);
    frame.right = Filled(640, 480, kRight);
    frame.mode = mode;
    // Taken from the settings as they stand, so the frame agrees with them until a test overrides
    // it.
    frame.swapEyes = stereo::EyesSwapped();
    FrameWindow box;
    box.box = true;
    // 240 by 100, the size of the box's own pixels, in coordinates of the 640 by 480 eye.
    box.rect = RECT{200, 150, 440, 250};
    box.pixels = Filled(240, 100, kBox);
    frame.windows.push_back(box);
    frame.label = "side-by-side";
    return frame;
}

// Counts exact matches, with right and bottom exclusive. Nothing is clipped, so the rectangle has
// to lie inside the pixmap.
int Count(const Pixmap& p, const RECT& r, uint32_t rgb) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += ReadRgb(p, x, y) == rgb;
    return n;
}

TEST(FrameRender, BoxAndLabelLieInBothEyesOfEachPackedMode) {
    const struct {
        stereo::Mode mode;
        int width, height;  // the output, composed at twice the eye scale
        RECT leftEye, rightEye;
    } cases[] = {
        {stereo::Mode::SideBySide, 2560, 960, {0, 0, 1280, 960}, {1280, 0, 2560, 960}},
        {stereo::Mode::TopBottom, 1280, 1920, {0, 0, 1280, 960}, {0, 960, 1280, 1920}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(stereo::ModeName(c.mode));
        const Frame frame = StereoFrame(c.mode);
        std::unique_ptr<Pixmap> out = CreatePixmap(c.width, c.height, 32);
        ASSERT_TRUE(screen::ComposeOutput(frame, *out, 0, 0, 0));
        for (const RECT& eye : {c.leftEye, c.rightEye}) {
            // Both factors are 2 here, as 1280 / 640 and 960 / 480. The box becomes 400,300 to
            // 880,500 in the left eye, 96000 pixels; side by side, the right eye's starts at
            // column 1680.
            const int sx = (eye.right - eye.left) / 640, sy = (eye.bottom - eye.top) / 480;
            // The box, scaled with the eye, at its place in this eye.
            const RECT box{eye.left + 200 * sx, eye.top + 150 * sy, eye.left + 440 * sx, eye.top + 250 * sy};
            EXPECT_EQ(Count(*out, box, kBox), (box.right - box.left) * (box.bottom - box.top));
            EXPECT_NE(ReadRgb(*out, box.left - 1, box.top), kBox);
            // The label in the eye's top-right corner: yellow text.
            const RECT corner{eye.right - 200 * sx, eye.top, eye.right, eye.top + 40 * sy};
            // Only a lower bound, because the number of yellow pixels depends on the shapes of the
            // letters.
            EXPECT_GT(Count(*out, corner, 0xFFFF00), 20);
        }
        // Ten pixels in from the bottom-left corner lies clear of both the box and the label, so
        // the bare view shows.
        EXPECT_EQ(ReadRgb(*out, c.leftEye.left + 10, c.leftEye.bottom - 10), kLeft);
        EXPECT_EQ(ReadRgb(*out, c.rightEye.left + 10, c.rightEye.bottom - 10), kRight);
    }
}

TEST(FrameRender, TheFramesEyeSwapCountsAndAnaglyphKeepsTheBoxColours) {
    Frame frame = StereoFrame(stereo::Mode::SideBySide);
    frame.swapEyes = !stereo::EyesSwapped();
    std::unique_ptr<Pixmap> out = CreatePixmap(1280, 480, 32);
    ASSERT_TRUE(screen::ComposeOutput(frame, *out, 0, 0, 0));
    EXPECT_EQ(ReadRgb(*out, 10, 470), kRight);
    EXPECT_EQ(ReadRgb(*out, 650, 470), kLeft);

    frame = StereoFrame(stereo::Mode::Anaglyph);
    out = CreatePixmap(640, 480, 32);
    ASSERT_TRUE(screen::ComposeOutput(frame, *out, 0, 0, 0));
    EXPECT_EQ(Count(*out, RECT{200, 150, 440, 250}, kBox), 240 * 100) << "not tinted by the anaglyph";
}

// The stereo settings' own swap plays no part: the frame's word counts.
TEST(FrameRender, TheFramesEyeSwapExchangesTheViewsInEveryFamily) {
    // One point for each case, with the colour it must show once the eyes are exchanged.
    // Interleaved rows are checked at 470 and 471, because even and odd rows come from different
    // eyes. AnaglyphColor takes red from the right view and the rest from the left: 0x600000 |
    // 0x4060 is 0x604060.
    const struct {
        stereo::Mode mode;
        int width;
        POINT at;
        uint32_t swapped;
    } cases[] = {
        {stereo::Mode::SideBySide, 1280, {650, 470}, kLeft},
        {stereo::Mode::RowInterleaved, 640, {10, 470}, kRight},
        {stereo::Mode::RowInterleaved, 640, {10, 471}, kLeft},
        {stereo::Mode::Left, 640, {10, 470}, kRight},
        {stereo::Mode::AnaglyphColor, 640, {10, 470}, (kRight & 0xFF0000) | (kLeft & 0xFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(stereo::ModeName(c.mode) + std::string(" at ") + std::to_string(c.at.y));
        for (bool settingsSwapped : {false, true}) {
            stereo::SetEyesSwapped(settingsSwapped);
            Frame frame = StereoFrame(c.mode);
            frame.swapEyes = true;
            std::unique_ptr<Pixmap> out = CreatePixmap(c.width, 480, 32);
            ASSERT_TRUE(screen::ComposeOutput(frame, *out, 0, 0, 0));
            EXPECT_EQ(ReadRgb(*out, c.at.x, c.at.y), c.swapped) << "settings swapped: " << settingsSwapped;
        }
    }
    // The setting is global and StereoFrame reads it, so a leftover true would turn the eyes round
    // in later tests.
    stereo::SetEyesSwapped(false);
}

TEST(FrameRender, WithoutEyesTheBoxLiesOnBlack) {
    Frame frame = StereoFrame(stereo::Mode::SideBySide);
    // Only the views go; the box stays in the frame and must still be drawn, at its usual place
    // and at full size.
    frame.left.reset();
    frame.right.reset();
    std::unique_ptr<Pixmap> screen = screen::RenderScreen(frame);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->width, 640);
    EXPECT_EQ(screen->height, 480);
    EXPECT_EQ(ReadRgb(*screen, 5, 470), 0u);
    EXPECT_EQ(Count(*screen, RECT{200, 150, 440, 250}, kBox), 240 * 100);
}

// The first column of `rgb` in a row of an eye's part of the output.
int FirstColumn(const Pixmap& p, int left, int right, int y, uint32_t rgb) {
    // Gives a column of the whole output, not of the eye, so results for the right eye include its
    // offset of 640. -1 means the colour is not in that row.
    for (int x = left; x < right; ++x)
        if (ReadRgb(p, x, y) == rgb) return x;
    return -1;
}

TEST(FrameRender, TheDepthShiftMovesEachEyesPictureTheOtherWayAndLeavesTheBoxes) {
    constexpr uint32_t kBar = 0xFFFFFF;
    // Five presses each way: 0.5 % of the 640-pixel eye apart a press, half
    // of it each eye, is 8 pixels an eye.
    for (int presses : {5, -5, 0}) {
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(std::to_string(presses) + (swapped ? " swapped" : ""));
            Frame frame = StereoFrame(stereo::Mode::SideBySide);
            frame.label.clear();
            // True when the two differ: with the settings unswapped this is just `swapped`.
            frame.swapEyes = swapped != stereo::EyesSwapped();
            // Both views get the bar at columns 300 to 309, so any difference between the eyes in
            // the output comes from the depth shift.
            for (std::shared_ptr<const Pixmap>* view : {&frame.left, &frame.right}) {
                std::shared_ptr<Pixmap> bar = CreatePixmap(640, 480, 32);
                FillPixmap(*bar, RECT{0, 0, 640, 480}, view == &frame.left ? kLeft : kRight);
                FillPixmap(*bar, RECT{300, 0, 310, 480}, kBar);
                *view = bar;
            }
            frame.depthShift = presses;
            std::unique_ptr<Pixmap> out = CreatePixmap(1280, 480, 32);
            ASSERT_TRUE(screen::ComposeOutput(frame, *out, 0, 0, 0));
            // 5 presses give 8, -5 give -8. Apart, the bar starts at 292 in the left eye and 948
            // in the right; the other way, at 308 and 932.
            const int shift = presses * 8 / 5;
            // Row 400 is below the box, which ends at row 250 and would otherwise cover the bar's
            // columns.
            EXPECT_EQ(FirstColumn(*out, 0, 640, 400, kBar), 300 - shift) << "the left eye's picture";
            EXPECT_EQ(FirstColumn(*out, 640, 1280, 400, kBar), 640 + 300 + shift) << "the right eye's";
            // The box at screen depth in both eyes.
            EXPECT_EQ(Count(*out, RECT{200, 150, 440, 250}, kBox), 240 * 100);
            EXPECT_EQ(Count(*out, RECT{840, 150, 1080, 250}, kBox), 240 * 100);
            // What the move uncovers is black: the outer edges when apart.
            const uint32_t leftPicture = swapped ? kRight : kLeft;
            // A shift of 8 moves the left eye's picture left and uncovers columns 632 to 639; a
            // shift of -8 uncovers columns 0 to 7. With no shift both edges show the picture.
            EXPECT_EQ(ReadRgb(*out, 639, 400), presses > 0 ? 0u : leftPicture);
            EXPECT_EQ(ReadRgb(*out, 0, 400), presses < 0 ? 0u : leftPicture);
        }
    }
}

}  // namespace
}  // namespace ov
