/*
 * Checks how two eye images become one stereo frame by working out the expected pixels
 * independently and comparing them with what the library wrote. The fixture supplies two small
 * eyes whose colours encode their own position, so a wrong pixel shows which eye, column and row
 * it came from. Most tests compose a frame and walk its pixels, using the nearest-centre rule for
 * sampling and a double-precision projection for the anaglyph colours. The rest cover mode names,
 * frame sizes, screen checks and the settings read from the environment. Settings and the eye swap
 * are state of the whole process, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/pixmap.h"
#include "platform/stereo/compose_internal.h"
#include "platform/stereo/stereo.h"

namespace {

using ov::Pixmap;
using ov::stereo::Compose;
using ov::stereo::Mode;

// Calls colour once for each pixel and stores the result through WriteRgb. A 16-bit pixmap has
// fewer bits than the 24-bit colour given, so tests that use one take their expected values from
// ReadRgb and not from the function passed here.
std::unique_ptr<Pixmap> Make(int w, int h, int bpp, const std::function<uint32_t(int, int)>& colour) {
    std::unique_ptr<Pixmap> pixmap = ov::CreatePixmap(w, h, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ov::WriteRgb(*pixmap, x, y, colour(x, y));
    return pixmap;
}

// Eyes whose pixels name their eye, column and row: the left eye has red
// 0x10 + x, the right eye red 0x80 + x; green is the row.
uint32_t LeftColour(int x, int y) { return uint32_t(0x10 + x) << 16 | uint32_t(y) << 8 | 0x01; }
// Blue tells the eyes apart as well, 1 for left and 2 for right. Column 3, row 2 is 0x130201 in
// the left eye and 0x830202 in the right.
uint32_t RightColour(int x, int y) { return uint32_t(0x80 + x) << 16 | uint32_t(y) << 8 | 0x02; }

// The nearest-centre rule.
int Nearest(int i, int source, int region) { return int((2 * int64_t(i) + 1) * source / (2 * int64_t(region))); }

// GoogleTest builds a new fixture object for each test, so a test may replace either eye without
// affecting the next one. The swap flag lives outside the object and has to be reset by hand.
class ComposeTest : public ::testing::Test {
protected:
    // Cleared before as well as after, so that a flag left set by a test outside this fixture
    // cannot reach these tests.
    void SetUp() override { ov::stereo::SetEyesSwapped(false); }
    void TearDown() override { ov::stereo::SetEyesSwapped(false); }

    // Four columns by three rows: the two sizes differ, so exchanged axes show up, and they are
    // small enough to check scaled positions by hand.
    std::unique_ptr<Pixmap> left = Make(4, 3, 32, LeftColour);
    std::unique_ptr<Pixmap> right = Make(4, 3, 32, RightColour);

    // Reads the eyes at the time of the call, so a test that replaces left or right must do so
    // first. The origin is the screen position of the frame's top left pixel, and phase matters to
    // frame-sequential output.
    std::unique_ptr<Pixmap> Frame(Mode mode, int w, int h, int originX = 0, int originY = 0, int phase = 0) {
        std::unique_ptr<Pixmap> out = ov::CreatePixmap(w, h, 32);
        Compose(mode, *left, *right, *out, originX, originY, phase);
        return out;
    }
};

TEST_F(ComposeTest, ModeNamesRoundTripAndUnknownNamesAreRefused) {
    const char* names[] = {"anaglyph",
                           "anaglyph-color",
                           "anaglyph-gray",
                           "side-by-side",
                           "half-side-by-side",
                           "top-bottom",
                           "half-top-bottom",
                           "row-interleaved",
                           "column-interleaved",
                           "checkerboard",
                           "frame-sequential",
                           "frame-packing",
                           "quad-buffer",
                           "anaglyph-green-magenta",
                           "anaglyph-amber-blue",
                           "left",
                           "right",
                           "none"};
    // Builds the comma-separated text that ValidModeNames must return, which makes the order of
    // the names above part of the check. A mode added to the library needs its name here in the
    // same place.
    std::string list;
    for (const char* name : names) {
        Mode mode = Mode::None;
        ASSERT_TRUE(ov::stereo::ParseMode(name, &mode)) << name;
        EXPECT_STREQ(ov::stereo::ModeName(mode), name);
        list += list.empty() ? "" : ", ";
        list += name;
    }
    EXPECT_EQ(ov::stereo::ValidModeNames(), list);
    for (const char* bad : {"", "anaglyph ", "sidebyside", "stereo", "left-right"}) {
        // Starts at a value that a refused name must leave alone, so a parser that writes its
        // output before it fails is caught.
        Mode mode = Mode::Left;
        EXPECT_FALSE(ov::stereo::ParseMode(bad, &mode)) << '"' << bad << '"';
        EXPECT_EQ(mode, Mode::Left);
    }
    // A null name is refused too, and the null output shows that a refusal does not write through
    // the pointer.
    EXPECT_FALSE(ov::stereo::ParseMode(nullptr, nullptr));
}

// Full side-by-side doubles the width and full top-bottom the height, while the half formats keep
// one eye's size. Frame packing stacks both eyes with a gap of a twenty-fourth of an eye's height:
// 480 + 20 + 480 = 980, and 1080 + 45 + 1080 = 2205.
TEST_F(ComposeTest, NaturalFrameSizes) {
    struct Case {
        Mode mode;
        int w, h;
    } cases[] = {
        {Mode::Anaglyph, 640, 480},
        {Mode::SideBySide, 1280, 480},
        {Mode::HalfSideBySide, 640, 480},
        {Mode::TopBottom, 640, 960},
        {Mode::HalfTopBottom, 640, 480},
        {Mode::RowInterleaved, 640, 480},
        {Mode::Checkerboard, 640, 480},
        {Mode::FrameSequential, 640, 480},
        {Mode::Left, 640, 480},
        {Mode::None, 640, 480},
        {Mode::FramePacking, 640, 980},
        {Mode::FramePacking, 1920, 2205},
        {Mode::AnaglyphAmberBlue, 640, 480},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        // The expected width also selects the input: the 1920 case starts from a 1920x1080 eye and
        // the others from 640x480.
        const bool fullHd = c.w == 1920;
        ov::stereo::OutputSize(c.mode, fullHd ? 1920 : 640, fullHd ? 1080 : 480, &w, &h);
        EXPECT_EQ(w, c.w) << ov::stereo::ModeName(c.mode);
        EXPECT_EQ(h, c.h) << ov::stereo::ModeName(c.mode);
    }
}

// Frame-sequential output shows the left eye at phases 0 and 2 and the right eye at phase 1, so
// the phase counts frames and its parity picks the eye. The 10x7 frame is no whole multiple of the
// 4x3 eyes, which makes rounding matter on both axes.
TEST_F(ComposeTest, SingleEyeModesScaleOneEyeOverTheFrame) {
    struct Case {
        Mode mode;
        int phase;
        bool showsLeft;
    } cases[] = {
        {Mode::Left, 0, true},
        {Mode::Right, 0, false},
        {Mode::QuadBuffer, 0, true},
        {Mode::None, 0, true},
        {Mode::FrameSequential, 0, true},
        {Mode::FrameSequential, 1, false},
        {Mode::FrameSequential, 2, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Pixmap> out = Frame(c.mode, 10, 7, 0, 0, c.phase);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10; ++x) {
                // Across ten columns the source columns are 0,0,1,1,1,2,2,3,3,3, and down seven
                // rows the source rows are 0,0,1,1,1,2,2. Column 2, for example, gives
                // (2*2+1)*4/20 = 1.
                const int sx = Nearest(x, 4, 10), sy = Nearest(y, 3, 7);
                const uint32_t expected = c.showsLeft ? LeftColour(sx, sy) : RightColour(sx, sy);
                ASSERT_EQ(ov::ReadRgb(*out, x, y), expected)
                    << ov::stereo::ModeName(c.mode) << " phase " << c.phase << " at " << x << "," << y;
            }
    }
}

TEST_F(ComposeTest, SideBySideAndTopBottomPutEachEyeInItsHalf) {
    for (Mode mode : {Mode::SideBySide}) {
        // An odd width: the right eye gets the wider half.
        std::unique_ptr<Pixmap> out = Frame(mode, 11, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x) {
                // Only the width is shared out between the eyes here; each of them is scaled over
                // the full five rows.
                const int sy = Nearest(y, 3, 5);
                // Width 11 splits into 5 and 6. The right eye's columns count from the start of
                // its own half, so x = 7 is place 2 of 6 and samples column (2*2+1)*4/12 = 1.
                const uint32_t expected =
                    x < 5 ? LeftColour(Nearest(x, 4, 5), sy) : RightColour(Nearest(x - 5, 4, 6), sy);
                ASSERT_EQ(ov::ReadRgb(*out, x, y), expected) << ov::stereo::ModeName(mode) << " " << x << "," << y;
            }
    }
    for (Mode mode : {Mode::TopBottom}) {
        std::unique_ptr<Pixmap> out = Frame(mode, 8, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 8; ++x) {
                const int sx = Nearest(x, 4, 8);
                // Seven rows split into 3 and 4. The left eye's rows map one to one, and the right
                // eye's four rows sample source rows 0, 1, 1 and 2.
                const uint32_t expected =
                    y < 3 ? LeftColour(sx, Nearest(y, 3, 3)) : RightColour(sx, Nearest(y - 3, 3, 4));
                ASSERT_EQ(ov::ReadRgb(*out, x, y), expected) << ov::stereo::ModeName(mode) << " " << x << "," << y;
            }
    }
    // One to one: the natural frame of full side-by-side holds both eyes unscaled.
    std::unique_ptr<Pixmap> out = Frame(Mode::SideBySide, 8, 3);
    EXPECT_EQ(ov::ReadRgb(*out, 0, 0), LeftColour(0, 0));
    EXPECT_EQ(ov::ReadRgb(*out, 3, 2), LeftColour(3, 2));
    EXPECT_EQ(ov::ReadRgb(*out, 4, 0), RightColour(0, 0));
    EXPECT_EQ(ov::ReadRgb(*out, 7, 2), RightColour(3, 2));
}

// For 4:3 eyes on 1920x1080 the picture is 1440 wide with bars of 240. Half side-by-side halves
// both, so the left area runs from 120 to 840 and the right one starts at 960 + 120 = 1080. Frame
// packing at 1920x2205 keeps the full 1440 and starts the right eye at row 1080 + 45 = 1125.
TEST_F(ComposeTest, HalfFormatsAndFramePackingKeepEachEyesAspectInItsPlace) {
    // 4:3 eyes. A half format's areas, stretched back to the whole width (or
    // height) as a television does, are the same aspect-kept area for both
    // eyes; frame packing keeps each eye's aspect inside its band.
    struct Case {
        Mode mode;
        int w, h;
        RECT left, right;
    } cases[] = {
        {Mode::HalfSideBySide, 1920, 1080, {120, 0, 840, 1080}, {1080, 0, 1800, 1080}},
        {Mode::HalfSideBySide, 1280, 1024, {0, 32, 640, 992}, {640, 32, 1280, 992}},
        {Mode::HalfSideBySide, 640, 480, {0, 0, 320, 480}, {320, 0, 640, 480}},
        {Mode::HalfTopBottom, 1920, 1080, {240, 0, 1680, 540}, {240, 540, 1680, 1080}},
        {Mode::HalfTopBottom, 1280, 1024, {0, 16, 1280, 496}, {0, 528, 1280, 1008}},
        {Mode::FramePacking, 1920, 2205, {240, 0, 1680, 1080}, {240, 1125, 1680, 2205}},
        {Mode::FramePacking, 1280, 1470, {160, 0, 1120, 720}, {160, 750, 1120, 1470}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ov::stereo::ModeName(c.mode)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        RECT l{}, r{};
        // The eye size given here has to match the fixture's 4x3 eyes, because the same rectangles
        // then predict what Compose draws.
        ov::stereo::PlaceEyes(c.mode, 4, 3, c.w, c.h, &l, &r);
        for (const auto& [got, want] : {std::pair<RECT, RECT>{l, c.left}, std::pair<RECT, RECT>{r, c.right}}) {
            EXPECT_EQ(got.left, want.left);
            EXPECT_EQ(got.top, want.top);
            EXPECT_EQ(got.right, want.right);
            EXPECT_EQ(got.bottom, want.bottom);
        }
        std::unique_ptr<Pixmap> out = ov::CreatePixmap(c.w, c.h, 32);
        // White beforehand, so bars and the gap come out black only if Compose writes them. A new
        // pixmap might hide rows it skipped.
        ov::FillPixmap(*out, RECT{0, 0, c.w, c.h}, 0xFFFFFF);
        Compose(c.mode, *left, *right, *out);
        auto inside = [](const RECT& a, int x, int y) {
            return x >= a.left && x < a.right && y >= a.top && y < a.bottom;
        };
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                uint32_t expected = 0;  // bars and gap
                // The two areas of a case never overlap, so at most one eye claims a pixel, and a
                // pixel that neither claims stays at the black set above.
                for (int e = 0; e < 2; ++e) {
                    const RECT& a = e == 0 ? c.left : c.right;
                    if (!inside(a, x, y)) continue;
                    // Sampling starts again at each area's own corner and uses the area's size,
                    // not the frame's, so the bars take no part in the scaling.
                    const int sx = Nearest(x - a.left, 4, a.right - a.left),
                              sy = Nearest(y - a.top, 3, a.bottom - a.top);
                    expected = e == 0 ? LeftColour(sx, sy) : RightColour(sx, sy);
                }
                ASSERT_EQ(ov::ReadRgb(*out, x, y), expected) << x << "," << y;
            }
    }
}

TEST(StereoScreens, FramePackingNeedsItsTwoScreenSizes) {
    std::string needed;
    EXPECT_TRUE(ov::stereo::ScreenSuitsMode(Mode::FramePacking, 1920, 2205, &needed));
    EXPECT_TRUE(ov::stereo::ScreenSuitsMode(Mode::FramePacking, 1280, 1470, &needed));
    // Still empty after two suitable screens: the text is written for a refusal only.
    EXPECT_TRUE(needed.empty());
    // An ordinary full-HD screen, the right numbers in the wrong order, and a height one row too
    // large: the match must be exact in both directions.
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{2205, 1920}, std::pair{1280, 1471}}) {
        EXPECT_FALSE(ov::stereo::ScreenSuitsMode(Mode::FramePacking, w, h, &needed)) << w << "x" << h;
        EXPECT_EQ(needed, "1920x2205 or 1280x1470");
    }
    EXPECT_TRUE(ov::stereo::ScreenSuitsMode(Mode::HalfSideBySide, 1366, 768));
    // The half formats and frame packing are laid out for the whole screen; full side-by-side and
    // plain anaglyph are not.
    EXPECT_TRUE(ov::stereo::FillsScreen(Mode::FramePacking));
    EXPECT_TRUE(ov::stereo::FillsScreen(Mode::HalfTopBottom));
    EXPECT_FALSE(ov::stereo::FillsScreen(Mode::SideBySide));
    EXPECT_FALSE(ov::stereo::FillsScreen(Mode::Anaglyph));
}

// The eye is chosen by the pixel's place on the screen, not in the frame, so the pattern stays
// fixed to the display's rows and columns when a frame moves. With row interleaving at origin (0,
// 1), frame row 0 is screen row 1 and shows the right eye.
TEST_F(ComposeTest, InterleavedParityFollowsScreenPosition) {
    // Left eye: even screen rows / columns / x + y.
    struct Case {
        Mode mode;
        int originX, originY;
        std::function<bool(int, int)> leftAt;  // screen coordinates
    } cases[] = {
        {Mode::RowInterleaved, 0, 0, [](int, int y) { return y % 2 == 0; }},
        {Mode::RowInterleaved, 0, 1, [](int, int y) { return y % 2 == 0; }},
        {Mode::ColumnInterleaved, 0, 0, [](int x, int) { return x % 2 == 0; }},
        {Mode::ColumnInterleaved, 3, 0, [](int x, int) { return x % 2 == 0; }},
        {Mode::Checkerboard, 0, 0, [](int x, int y) { return (x + y) % 2 == 0; }},
        {Mode::Checkerboard, 1, 0, [](int x, int y) { return (x + y) % 2 == 0; }},
        {Mode::Checkerboard, 5, 2, [](int x, int y) { return (x + y) % 2 == 0; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Pixmap> out = Frame(c.mode, 4, 3, c.originX, c.originY);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // The origin enters only the choice of eye. The frame has the eyes' size, so the
                // source pixel is still (x, y). For the checkerboard at (5, 2), the first pixel
                // has 5 + 2 = 7, which is odd and so belongs to the right eye.
                const bool left = c.leftAt(x + c.originX, y + c.originY);
                ASSERT_EQ(ov::ReadRgb(*out, x, y), left ? LeftColour(x, y) : RightColour(x, y))
                    << ov::stereo::ModeName(c.mode) << " origin " << c.originX << "," << c.originY << " at " << x << ","
                    << y;
            }
    }
}

// Turns an 8-bit sRGB code into linear light from 0 to 1. Codes up to 10 fall on the straight part
// of the curve and codes from 11 on use the power.
double Decode(int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// 255 times the sRGB encoding of a linear value, before rounding.
double EncodeExact(double linear) {
    // The matrices have negative entries and some rows add up to slightly more than 1, so a mix
    // can leave the range. Clamping keeps the code within 0 to 255; a negative one would wrap when
    // converted to unsigned and spoil the neighbouring channels.
    linear = std::fmin(1.0, std::fmax(0.0, linear));
    const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return v * 255.0;
}

// The published least-squares matrices of each anaglyph mode, left eye then
// right, rows giving red, green and blue.
struct Matrices {
    Mode mode;
    double L[3][3];
    double R[3][3];
};
// Each output row is meant to keep white close to white once both eyes are added. In the first
// entry red gets 1.050 from the left eye and -0.050 from the right, together 1.
const Matrices kMatrices[] = {
    {Mode::Anaglyph,
     {{0.437, 0.449, 0.164}, {-0.062, -0.062, -0.024}, {-0.048, -0.050, -0.017}},
     {{-0.011, -0.032, -0.007}, {0.377, 0.761, 0.009}, {-0.026, -0.093, 1.234}}},
    {Mode::AnaglyphGreenMagenta,
     {{-0.062, -0.158, -0.039}, {0.284, 0.668, 0.143}, {-0.015, -0.027, 0.021}},
     {{0.529, 0.705, 0.024}, {-0.016, -0.015, -0.065}, {0.009, 0.075, 0.937}}},
    {Mode::AnaglyphAmberBlue,
     {{1.062, -0.205, 0.299}, {-0.026, 0.908, 0.068}, {-0.038, -0.173, 0.022}},
     {{-0.016, -0.123, -0.017}, {0.006, 0.062, -0.017}, {0.094, 0.185, 0.911}}},
};

// A mode's matrices applied in double precision. `nearHalfway` tells
// whether a channel's exact value lies so close to a rounding boundary that
// single precision may round it the other way.
uint32_t ExactDubois(const Matrices& m, uint32_t left, uint32_t right, bool* nearHalfway = nullptr) {
    const auto& L = m.L;
    const auto& R = m.R;
    // Channels are decoded before they are mixed, in the order red, green, blue that the matrix
    // columns expect. Mixing the stored codes directly would give different colours.
    const double l[3] = {Decode(left >> 16 & 255), Decode(left >> 8 & 255), Decode(left & 255)};
    const double r[3] = {Decode(right >> 16 & 255), Decode(right >> 8 & 255), Decode(right & 255)};
    uint32_t expected = 0;
    if (nearHalfway) *nearHalfway = false;
    for (int c = 0; c < 3; ++c) {
        double v = 0;
        for (int k = 0; k < 3; ++k) v += L[c][k] * l[k] + R[c][k] * r[k];
        const double code = EncodeExact(v);
        // Flags a fraction within 0.0001 of one half: 99.49995 would be flagged and 99.4 would
        // not. One such channel marks the whole pixel.
        if (nearHalfway && std::fabs(code - std::floor(code) - 0.5) < 1e-4) *nearHalfway = true;
        // Red goes in first and is moved up twice by the later rounds, which leaves it in bits 16
        // to 23, with green and blue below.
        expected = expected << 8 | uint32_t(std::lround(code));
    }
    return expected;
}

// The pairs cover black, white, single saturated channels that push other outputs below zero, and
// dark codes 10 to 15 near the place where the sRGB curve changes form. The comparison is exact,
// with no allowance for rounding.
TEST_F(ComposeTest, AnaglyphUsesLeastSquaresMatricesInLinearLight) {
    const uint32_t pairs[][2] = {
        {0x000000, 0x000000}, {0xFFFFFF, 0xFFFFFF}, {0xFF0000, 0x000000}, {0x000000, 0x00FFFF}, {0x808080, 0x808080},
        {0x204060, 0xC0A080}, {0x0A0B0C, 0x0D0E0F}, {0xFFFFFF, 0x000000}, {0x000000, 0x0000FF}, {0x123456, 0x654321},
    };
    const int n = int(sizeof(pairs) / sizeof(pairs[0]));
    // Column x holds pair x. The frame composed below is also n by 1, so no scaling comes between
    // a pair and its result.
    left = Make(n, 1, 32, [&](int x, int) { return pairs[x][0]; });
    right = Make(n, 1, 32, [&](int x, int) { return pairs[x][1]; });
    for (const Matrices& m : kMatrices) {
        std::unique_ptr<Pixmap> out = Frame(m.mode, n, 1);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(ov::ReadRgb(*out, i, 0), ExactDubois(m, pairs[i][0], pairs[i][1]))
                << ov::stereo::ModeName(m.mode) << " " << std::hex << pairs[i][0] << " / " << pairs[i][1];
        }
    }
}

TEST_F(ComposeTest, AnaglyphRowsOfEveryLengthAndFormatGiveTheExactCodes) {
    // Rows of every length, and the display's RGB565 eyes read as stored,
    // must give what the exact projection of the same pixels gives.
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed: unsigned arithmetic wraps by definition,
    // so each run tests the same pixels. The low eight bits are dropped because they repeat
    // soonest in such a generator.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const Matrices& m : kMatrices) {
        for (int bpp : {32, 16}) {
            // Lengths on both sides of 16 and 32 and one long odd length, so that pixels left over
            // after equal groups are checked as well as full groups.
            for (int n : {1, 7, 15, 16, 17, 31, 33, 4099}) {
                SCOPED_TRACE(std::string(ov::stereo::ModeName(m.mode)) + ", " + std::to_string(bpp) + " bits, " +
                             std::to_string(n) + " pixels");
                // One buffer serves both eyes: the first n pixels are the left row and the next n
                // the right.
                std::vector<uint32_t> pixels(size_t(2 * n));
                for (uint32_t& p : pixels) p = next() & 0xFFFFFF;
                left = Make(n, 1, bpp, [&](int x, int) { return pixels[size_t(x)]; });
                right = Make(n, 1, bpp, [&](int x, int) { return pixels[size_t(n + x)]; });
                std::unique_ptr<Pixmap> out = Frame(m.mode, n, 1);
                int near = 0;
                for (int i = 0; i < n; ++i) {
                    bool nearHalfway = false;
                    // Takes the pixels as the pixmaps return them. At 16 bits they differ from the
                    // generated ones, and the projection has to start from the colours that
                    // Compose can see.
                    const uint32_t expected =
                        ExactDubois(m, ov::ReadRgb(*left, i, 0), ov::ReadRgb(*right, i, 0), &nearHalfway);
                    const uint32_t got = ov::ReadRgb(*out, i, 0);
                    if (nearHalfway) {
                        ++near;
                        // Compares channel by channel, since a difference of 1 in red would be
                        // 65536 in the packed value. Each channel of a flagged pixel may be off by
                        // one code and no more.
                        for (int shift : {0, 8, 16})
                            ASSERT_LE(std::abs(int(got >> shift & 255) - int(expected >> shift & 255)), 1);
                        continue;
                    }
                    ASSERT_EQ(got, expected) << "at " << i << std::hex << ": " << ov::ReadRgb(*left, i, 0) << " / "
                                             << ov::ReadRgb(*right, i, 0);
                }
                // Allows one flagged pixel in a short row and 4099 / 100 + 1 = 41 in the longest,
                // so the looser comparison cannot quietly take over the test.
                EXPECT_LE(near, n / 100 + 1) << "the tolerance must stay the exception";
            }
        }
    }
}

// The colour form takes red from the left eye and green and blue from the right, unmixed: 0x112233
// with 0x445566 gives 0x115566.
TEST_F(ComposeTest, ColourAndGrayAnaglyphs) {
    left = Make(3, 1, 32, [](int x, int) { return x == 0 ? 0x112233u : x == 1 ? 0xFF8000u : 0x000000u; });
    right = Make(3, 1, 32, [](int x, int) { return x == 0 ? 0x445566u : x == 1 ? 0x0080FFu : 0xFFFFFFu; });
    std::unique_ptr<Pixmap> colour = Frame(Mode::AnaglyphColor, 3, 1);
    EXPECT_EQ(ov::ReadRgb(*colour, 0, 0), 0x115566u);
    EXPECT_EQ(ov::ReadRgb(*colour, 1, 0), 0xFF80FFu);
    EXPECT_EQ(ov::ReadRgb(*colour, 2, 0), 0x00FFFFu);

    // Integer weights in thousandths, with 500 added to round to nearest. 0xFF8000 gives (76245 +
    // 75136 + 500) / 1000 = 151.
    auto luma = [](uint32_t p) {
        return ((p >> 16 & 255) * 299 + (p >> 8 & 255) * 587 + (p & 255) * 114 + 500) / 1000;
    };
    std::unique_ptr<Pixmap> gray = Frame(Mode::AnaglyphGray, 3, 1);
    for (int x = 0; x < 3; ++x) {
        const uint32_t yl = luma(ov::ReadRgb(*left, x, 0)), yr = luma(ov::ReadRgb(*right, x, 0));
        // The left eye's brightness becomes red, the right eye's becomes both green and blue. For
        // the second pixel these are 151 and 104, so the result is 0x976868.
        EXPECT_EQ(ov::ReadRgb(*gray, x, 0), yl << 16 | yr << 8 | yr) << x;
    }
}

// A device that shows the eyes itself (quad-buffer) hands them over as its
// frame orders them: the settings' swap is not applied a second time.
TEST_F(ComposeTest, TheEyesAreTakenAsGivenWhateverTheSettingsSay) {
    // Stays set for the whole test; TearDown clears it even when an expectation fails.
    ov::stereo::SetEyesSwapped(true);
    EXPECT_EQ(ov::ReadRgb(*Frame(Mode::Left, 4, 3), 2, 2), LeftColour(2, 2));
    EXPECT_EQ(ov::ReadRgb(*Frame(Mode::Right, 4, 3), 2, 2), RightColour(2, 2));
    std::unique_ptr<Pixmap> sbs = Frame(Mode::SideBySide, 8, 3);
    EXPECT_EQ(ov::ReadRgb(*sbs, 0, 0), LeftColour(0, 0));
    EXPECT_EQ(ov::ReadRgb(*sbs, 4, 0), RightColour(0, 0));
}

TEST_F(ComposeTest, Rgb565EyesAreWidenedByRepeatingTopBits) {
    // What the display surfaces of a 16-bit mode hold.
    left = ov::CreatePixmap(2, 1, 16);
    right = ov::CreatePixmap(2, 1, 16);
    // Writes the 16-bit words directly instead of going through WriteRgb, so the test fixes the
    // exact stored bits and depends only on how they are read.
    auto* l = reinterpret_cast<uint16_t*>(left->row(0));
    auto* r = reinterpret_cast<uint16_t*>(right->row(0));
    l[0] = 0xF800;  // red 31
    l[1] = 0x0821;  // 1, 1, 1
    r[0] = 0x07E0;  // green 63
    r[1] = 0x8410;  // 16, 32, 16
    std::unique_ptr<Pixmap> out = Frame(Mode::SideBySide, 4, 1);
    // Five bits v widen to v<<3 | v>>2 and six bits to v<<2 | v>>4, so full scale reaches 255. In
    // the last pixel 16 becomes 128 + 4 = 0x84 and 32 becomes 128 + 2 = 0x82.
    EXPECT_EQ(ov::ReadRgb(*out, 0, 0), 0xFF0000u);
    EXPECT_EQ(ov::ReadRgb(*out, 1, 0), 0x080408u);
    EXPECT_EQ(ov::ReadRgb(*out, 2, 0), 0x00FF00u);
    EXPECT_EQ(ov::ReadRgb(*out, 3, 0), 0x848284u);
}

TEST_F(ComposeTest, FramesOfAnotherChannelOrderGetTheSameColours) {
    // Masks for red, green and blue in that order: red sits in the low byte and blue in bits 16 to
    // 23.
    const uint32_t bgr[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
    for (Mode mode : {Mode::SideBySide, Mode::AnaglyphColor, Mode::Left}) {
        std::unique_ptr<Pixmap> expected = Frame(mode, 9, 5);
        std::unique_ptr<Pixmap> out = ov::CreatePixmap(9, 5, 32, bgr);
        Compose(mode, *left, *right, *out);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(ov::ReadRgb(*out, x, y), ov::ReadRgb(*expected, x, y))
                    << ov::stereo::ModeName(mode) << " " << x << "," << y;
        // The channels really are stored the other way round.
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(out->row(0))[0] & 0xFF, ov::ReadRgb(*expected, 0, 0) >> 16);
    }
}

TEST_F(ComposeTest, EnlargedAndShrunkEyesRepeatTheRightRows) {
    // Row repetition must not carry one eye's rows into the other's place.
    left = Make(640, 480, 16, [](int x, int y) { return uint32_t(x & 0xF8) << 16 | uint32_t(y & 0xFC) << 8; });
    // Row and column trade places between red and green compared with the left eye, and blue is
    // set, so a row taken from the wrong eye gives another colour. The masks keep only bits that
    // RGB565 can store.
    right = Make(640, 480, 16, [](int x, int y) { return uint32_t(y & 0xF8) << 16 | uint32_t(x & 0xFC) << 8 | 0xF8; });
    for (Mode mode : {Mode::SideBySide, Mode::TopBottom, Mode::Anaglyph, Mode::Checkerboard, Mode::Left}) {
        for (int size : {0, 1}) {
            // 500x301 shrinks the 640x480 eyes and 1920x1080 enlarges them. The odd height also
            // makes the top-bottom halves unequal, 150 and 151 rows.
            const int w = size ? 1920 : 500, h = size ? 1080 : 301;
            std::unique_ptr<Pixmap> out = Frame(mode, w, h);
            // Compare a sample of columns in every row (big frames are
            // composed in bands) against a one-pixel composition of the
            // sampled source pixels.
            for (int y = 0; y < h; ++y)
                for (int x = y % 7; x < w; x += 97) {
                    // The size of the area the eye fills and the pixel's place in it. They start
                    // as the whole frame and are narrowed below for the two split modes.
                    int lw = w, lh = h, ox = x, oy = y;
                    // The frame's origin is (0, 0) here, so frame parity is screen parity.
                    // Anaglyph needs both eyes and does not use this pointer.
                    const Pixmap* eye = mode == Mode::Checkerboard && (x + y) % 2 != 0 ? right.get() : left.get();
                    if (mode == Mode::SideBySide && x >= w / 2) {
                        eye = right.get();
                        ox = x - w / 2;
                        lw = w - w / 2;
                    } else if (mode == Mode::SideBySide) {
                        lw = w / 2;
                    }
                    if (mode == Mode::TopBottom && y >= h / 2) {
                        eye = right.get();
                        oy = y - h / 2;
                        lh = h - h / 2;
                    } else if (mode == Mode::TopBottom) {
                        lh = h / 2;
                    }
                    // For side-by-side at width 500, x = 300 is place 50 of 250 in the right half
                    // and samples column 101 * 640 / 500 = 129.
                    const int sx = Nearest(ox, 640, lw), sy = Nearest(oy, 480, lh);
                    if (mode == Mode::Anaglyph) {
                        // The reference colour comes from Compose itself on one-pixel eyes, so
                        // this test judges which source pixels were picked and leaves colour
                        // accuracy to the anaglyph tests.
                        auto l1 = Make(1, 1, 32, [&](int, int) { return ov::ReadRgb(*left, sx, sy); });
                        auto r1 = Make(1, 1, 32, [&](int, int) { return ov::ReadRgb(*right, sx, sy); });
                        std::unique_ptr<Pixmap> one = ov::CreatePixmap(1, 1, 32);
                        Compose(Mode::Anaglyph, *l1, *r1, *one);
                        ASSERT_EQ(ov::ReadRgb(*out, x, y), ov::ReadRgb(*one, 0, 0)) << x << "," << y;
                    } else {
                        ASSERT_EQ(ov::ReadRgb(*out, x, y), ov::ReadRgb(*eye, sx, sy))
                            << ov::stereo::ModeName(mode) << " " << w << "x" << h << " at " << x << "," << y;
                    }
                }
        }
    }
}

TEST_F(ComposeTest, AnEmptyEyeComposesAsBlack) {
    const Pixmap empty;
    // (0, 0) belongs to the left eye in each of these.
    for (Mode mode : {Mode::SideBySide, Mode::Checkerboard, Mode::Left}) {
        std::unique_ptr<Pixmap> out = ov::CreatePixmap(6, 4, 32);
        // White first, so that black at the corner proves the missing eye's place was painted and
        // not merely skipped.
        ov::FillPixmap(*out, RECT{0, 0, 6, 4}, 0xFFFFFF);
        Compose(mode, empty, *right, *out);
        EXPECT_EQ(ov::ReadRgb(*out, 0, 0), 0u) << ov::stereo::ModeName(mode);
    }
    // The right eye still shows where it belongs.
    std::unique_ptr<Pixmap> out = ov::CreatePixmap(8, 3, 32);
    Compose(Mode::SideBySide, empty, *right, *out);
    // Column 4 is the first of the right half in a frame 8 wide, so it shows source column 0,
    // unscaled.
    EXPECT_EQ(ov::ReadRgb(*out, 4, 1), RightColour(0, 1));
}

// A swap value of "yes" leaves the eyes unswapped while "1" swaps them. Each change to the
// environment is followed by ReloadSettings so that the checks see the new values.
TEST(StereoSettings, DefaultIsAnaglyphAndSwapNeedsOne) {
    unsetenv("OCULVIEW_STEREO");
    setenv("OCULVIEW_SWAP_EYES", "yes", 1);
    ov::stereo::ReloadSettings();
    EXPECT_EQ(ov::stereo::CurrentMode(), Mode::Anaglyph);
    EXPECT_FALSE(ov::stereo::EyesSwapped());

    setenv("OCULVIEW_STEREO", "checkerboard", 1);
    setenv("OCULVIEW_SWAP_EYES", "1", 1);
    ov::stereo::ReloadSettings();
    EXPECT_EQ(ov::stereo::CurrentMode(), Mode::Checkerboard);
    EXPECT_TRUE(ov::stereo::EyesSwapped());

    unsetenv("OCULVIEW_STEREO");
    unsetenv("OCULVIEW_SWAP_EYES");
    // These tests do not use the fixture, so the defaults are loaded again here for whatever runs
    // next in the process.
    ov::stereo::ReloadSettings();
}

TEST(StereoSettingsDeathTest, UnknownModeNameEndsWithStatusTwo) {
    // GoogleTest runs the block in a child process, so the bad variable never reaches the other
    // tests. The last argument is a pattern matched against standard error, which is why the
    // parenthesis is escaped.
    EXPECT_EXIT(
        {
            setenv("OCULVIEW_STEREO", "sidebyside", 1);
            ov::stereo::ReloadSettings();
            ov::stereo::CurrentMode();
        },
        ::testing::ExitedWithCode(2), "OCULVIEW_STEREO: unknown stereo mode \"sidebyside\" \\(valid: anaglyph, ");
}

TEST(StereoSettings, NextModeCyclesThroughEveryMode) {
    Mode mode = Mode::Anaglyph;
    int steps = 0;
    // Follows NextMode until it returns to the start. The limit of 100 ends the loop if the cycle
    // never comes back, and 18 is the number of names in the round-trip test, so a skipped mode
    // changes the count.
    do {
        mode = ov::stereo::NextMode(mode);
        ++steps;
    } while (mode != Mode::Anaglyph && steps < 100);
    EXPECT_EQ(steps, 18);
}

}  // namespace

namespace {

// The native output composes a big frame in bands of rows on several
// threads: bands of any size, the parity of interleaving kept, give the
// frame one composition gives.
TEST_F(ComposeTest, RowsComposedBandByBandMakeTheWholeFrame) {
    for (Mode mode : {Mode::Anaglyph, Mode::AnaglyphGray, Mode::RowInterleaved, Mode::ColumnInterleaved,
                      Mode::Checkerboard, Mode::SideBySide}) {
        // The odd origin makes frame and screen parity differ on both axes, and 13x11 is no
        // multiple of the eyes, so a band has to know both its screen position and the height of
        // the whole frame.
        std::unique_ptr<Pixmap> whole = Frame(mode, 13, 11, 3, 5);
        std::unique_ptr<Pixmap> banded = ov::CreatePixmap(13, 11, 32);
        // The bands are rows 0, 1 to 3, 4 to 8 and 9 to the end, with end exclusive, so they start
        // on even and odd rows. Scaling must not restart in a band: row 4 of 11 samples source row
        // 1, while a band counting from itself would take row 0.
        for (int first : {0, 1, 4, 9}) {
            // The last band asks for rows up to 40 in a frame of 11, so ComposeRows has to stop at
            // the frame's height.
            const int end = first == 0 ? 1 : first == 1 ? 4 : first == 4 ? 9 : 40;  // the last runs past the end
            ov::stereo::ComposeRows(mode, *left, *right, *banded, 3, 5, 0, first, end);
        }
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(ov::ReadRgb(*banded, x, y), ov::ReadRgb(*whole, x, y))
                    << ov::stereo::ModeName(mode) << " at " << x << "," << y;
    }
}

}  // namespace
