/*
 * Checks how blits, colour fills and device contexts change the display surfaces, and when such a
 * change leads to a presented frame. The front surface holds the left eye's pixels and the back
 * surface the right eye's. Tests fill an off-screen picture with colours that encode positions,
 * blit it, then read single pixels back through Eye to see which source pixel arrived. Presents
 * asks for a frame and counts those traced since the last reading, so each count depends on the
 * calls before it.
 */
#include <string>

#include "platform/ddraw/ddraw_fixture.h"
#include "platform/ddraw/ddraw_internal.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/user/screen_frame.h"

namespace {

// Colours that name their column and row: exact in a 32-bit mode.
uint32_t Coordinates(int x, int y) { return uint32_t(x) | uint32_t(y) << 12; }

// The centre of target pixel i, at i + 1/2, is scaled to the source and rounded down; doubling
// both sides keeps it in integers. For i = 3 and 800 onto 640 this is 7 * 800 / 1280 = 4.375, so
// column 4. The product is formed in 64 bits so that it can't overflow an int.
int Nearest(int i, int source, int region) { return int((2 * int64_t(i) + 1) * source / (2 * int64_t(region))); }

class BltTest : public DirectDrawTest {
protected:
    void SetUp() override {
        DirectDrawTest::SetUp();
        ASSERT_EQ(InitDisplay(640, 480, 32), DD_OK);
        // Drops the trace lines of the display's start-up, so that the tests see only their own.
        Events();
    }

    // The viewer's presentation of a side-by-side picture.
    void Present(LPDIRECTDRAWSURFACE4 picture, int width, int height) {
        const int half = width / 2;
        RECT left = {0, 0, half, height};
        // The right edge is 2 * half, not width, which keeps both halves equally wide when the
        // width is odd.
        RECT right = {half, 0, 2 * half, height};
        // A null target rectangle means the whole surface, so a half of another size than the
        // display is scaled to it.
        front->Blt(nullptr, picture, &left, DDBLT_WAIT, nullptr);
        back->Blt(nullptr, picture, &right, DDBLT_WAIT, nullptr);
    }
};

TEST_F(BltTest, HalvesOfAPictureTwiceTheDisplayWideCopyOneToOne) {
    LPDIRECTDRAWSURFACE4 picture = CreateOffscreen(1280, 480);
    ASSERT_NE(picture, nullptr);
    WritePixels(picture, Coordinates);
    Present(picture, 1280, 480);
    // Both eyes changed, and one frame shows them together.
    EXPECT_EQ(Presents(), 1);
    EXPECT_EQ(Presents(), 0) << "nothing changed since";
    const ov::Pixmap& l = Eye(true);
    const ov::Pixmap& r = Eye(false);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(ov::ReadRgb(l, x, y), Coordinates(x, y)) << x << "," << y;
            ASSERT_EQ(ov::ReadRgb(r, x, y), Coordinates(640 + x, y)) << x << "," << y;
        }
}

TEST_F(BltTest, LargerHalvesShrinkByTheNearestCentre) {
    LPDIRECTDRAWSURFACE4 picture = CreateOffscreen(1600, 600);
    ASSERT_NE(picture, nullptr);
    WritePixels(picture, Coordinates);
    Present(picture, 1600, 600);
    const ov::Pixmap& l = Eye(true);
    const ov::Pixmap& r = Eye(false);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Both directions shrink by the same 1.25, but each is computed on its own.
            const int sx = Nearest(x, 800, 640), sy = Nearest(y, 600, 480);
            ASSERT_EQ(ov::ReadRgb(l, x, y), Coordinates(sx, sy)) << x << "," << y;
            ASSERT_EQ(ov::ReadRgb(r, x, y), Coordinates(800 + sx, sy)) << x << "," << y;
        }
    // Spot checks of the rule itself: 800 -> 640 takes x = floor((2x+1)*800/1280).
    EXPECT_EQ(ov::ReadRgb(l, 0, 0), Coordinates(0, 0));
    EXPECT_EQ(ov::ReadRgb(l, 1, 1), Coordinates(1, 1));
    EXPECT_EQ(ov::ReadRgb(l, 3, 3), Coordinates(4, 4));
    // The last column is 1279 * 800 / 1280 = 799.375 and the last row 959 * 600 / 960 = 599.375,
    // so rounding down stays inside the half.
    EXPECT_EQ(ov::ReadRgb(l, 639, 479), Coordinates(799, 599));
}

TEST_F(BltTest, OddAndDegenerateWidthsDrawWhatTheRectanglesSay) {
    // 641 wide: half is 320 and column 640 reaches neither eye.
    LPDIRECTDRAWSURFACE4 picture = CreateOffscreen(641, 480);
    ASSERT_NE(picture, nullptr);
    WritePixels(picture, Coordinates);
    Present(picture, 641, 480);
    EXPECT_EQ(ov::ReadRgb(Eye(true), 639, 0), Coordinates(319, 0));
    // The right half starts at column 320, and target column 639 takes its last one: 320 + 319 =
    // 639.
    EXPECT_EQ(ov::ReadRgb(Eye(false), 639, 0), Coordinates(639, 0));
    // Uses up the frame still due from the blits above, so that the later count of 0 speaks for
    // the refused blits alone.
    Presents();

    // 1 wide: both rectangles are empty; nothing is drawn or presented.
    LPDIRECTDRAWSURFACE4 thin = CreateOffscreen(1, 480);
    ASSERT_NE(thin, nullptr);
    // The low twelve bits of this colour are 3567, which is no column of the earlier picture, so a
    // stray copy would show.
    WritePixels(thin, [](int, int) { return 0xABCDEFu; });
    RECT empty = {0, 0, 0, 480};
    EXPECT_EQ(front->Blt(nullptr, thin, &empty, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    RECT alsoEmpty = {0, 0, 0, 480};
    EXPECT_EQ(back->Blt(nullptr, thin, &alsoEmpty, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    // The earlier picture is still there, so the refused blits wrote nothing.
    EXPECT_EQ(ov::ReadRgb(Eye(true), 639, 0), Coordinates(319, 0));
    EXPECT_EQ(Presents(), 0);

    // The right edge 2 lies past the single column; such a rectangle is refused, not clipped.
    RECT outside = {0, 0, 2, 480};
    EXPECT_EQ(front->Blt(nullptr, thin, &outside, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    RECT backwards = {1, 0, 0, 480};
    EXPECT_EQ(front->Blt(nullptr, thin, &backwards, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(front->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(BltTest, DestinationRectanglesAndSelfCopies) {
    LPDIRECTDRAWSURFACE4 picture = CreateOffscreen(4, 4);
    ASSERT_NE(picture, nullptr);
    WritePixels(picture, Coordinates);
    RECT dest = {10, 20, 18, 28};  // doubled
    ASSERT_EQ(front->Blt(&dest, picture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ov::ReadRgb(Eye(true), 10, 20), Coordinates(0, 0));
    // Target column 17 is the eighth of the rectangle: 15 * 4 / 16 = 3.75 gives source column 3.
    // Column 18 is the exclusive right edge and stays black.
    EXPECT_EQ(ov::ReadRgb(Eye(true), 17, 27), Coordinates(3, 3));
    EXPECT_EQ(ov::ReadRgb(Eye(true), 18, 27), 0u);
    RECT beyond = {630, 470, 650, 480};
    EXPECT_EQ(front->Blt(&beyond, picture, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);

    // Shifting a surface onto itself reads the source before writing.
    WritePixels(picture, Coordinates);
    // Columns 0 to 2 move to 1 to 3 and overlap there. Copying left to right in place would carry
    // column 0 into all three.
    RECT from = {0, 0, 3, 4};
    RECT to = {1, 0, 4, 4};
    ASSERT_EQ(picture->Blt(&to, picture, &from, DDBLT_WAIT, nullptr), DD_OK);
    HDC dc = nullptr;
    ASSERT_EQ(picture->GetDC(&dc), DD_OK);
    const ov::Pixmap* pixels = ov::gdi::DcPixels(dc);
    ASSERT_NE(pixels, nullptr);
    for (int x = 1; x < 4; ++x) EXPECT_EQ(ov::ReadRgb(*pixels, x, 2), Coordinates(x - 1, 2)) << x;
    picture->ReleaseDC(dc);
}

TEST_F(BltTest, ColourFillWritesAPixelValueOfTheSurfacesFormat) {
    DDBLTFX fx = {};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0x00336699;
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(Presents(), 1);
    EXPECT_EQ(ov::ReadRgb(Eye(false), 0, 0), 0x336699u);
    EXPECT_EQ(ov::ReadRgb(Eye(false), 639, 479), 0x336699u);
    EXPECT_EQ(ov::ReadRgb(Eye(true), 0, 0), 0u);

    // Right and bottom edges are exclusive: columns 2 and 3 of rows 3 and 4 are filled, while
    // (4,4) and (3,5) keep the first colour.
    RECT part = {2, 3, 4, 5};
    fx.dwFillColor = 0;
    ASSERT_EQ(back->Blt(&part, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    EXPECT_EQ(ov::ReadRgb(Eye(false), 2, 3), 0u);
    EXPECT_EQ(ov::ReadRgb(Eye(false), 3, 4), 0u);
    EXPECT_EQ(ov::ReadRgb(Eye(false), 4, 4), 0x336699u);
    EXPECT_EQ(ov::ReadRgb(Eye(false), 3, 5), 0x336699u);

    fx.dwSize = 99;
    EXPECT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDPARAMS);
    EXPECT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);
    // This one frame belongs to the partial fill; the two refused fills add none.
    EXPECT_EQ(Presents(), 1);
}

// Built on the base fixture because BltTest has already set a 32-bit mode in its SetUp.
TEST_F(DirectDrawTest, ColourFillIn16BitsIsRgb565) {
    ASSERT_EQ(InitDisplay(640, 480, 16), DD_OK);
    LPDIRECTDRAWSURFACE4 picture = CreateOffscreen(1280, 480);
    ASSERT_NE(picture, nullptr);
    struct Case {
        DWORD value;
        // 0x0821 has the lowest bit of each channel set. Widened to eight bits, a 5-bit 1 becomes
        // 8 and a 6-bit 1 becomes 4, hence 0x080408.
        uint32_t rgb;
    } cases[] = {{0xF800, 0xFF0000}, {0x07E0, 0x00FF00}, {0x001F, 0x0000FF}, {0x0821, 0x080408}, {0, 0}};
    for (const Case& c : cases) {
        DDBLTFX fx = {};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = c.value;
        ASSERT_EQ(picture->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
        RECT left = {0, 0, 640, 480};
        ASSERT_EQ(front->Blt(nullptr, picture, &left, DDBLT_WAIT, nullptr), DD_OK);
        EXPECT_EQ(ov::ReadRgb(Eye(true), 320, 240), c.rgb) << std::hex << c.value;
        // Presenting inside the loop gives each case its own frame. The trace is not read until
        // the end, where all five are counted together.
        ov::user::PresentFrame();
    }
    // Filling an off-screen picture shows nothing; the blits onto the front do.
    EXPECT_EQ(Presents(), 5);
}

TEST_F(BltTest, DrawingThroughTheSurfaceDcPresentsOnRelease) {
    HDC dc = nullptr;
    ASSERT_EQ(front->GetDC(&dc), DD_OK);
    ASSERT_NE(dc, nullptr);
    // The device context works directly on the eye's own pixels, not on a copy.
    EXPECT_EQ(ov::gdi::DcPixels(dc), &Eye(true));
    HDC again = nullptr;
    EXPECT_EQ(front->GetDC(&again), DDERR_DCALREADYCREATED);
    EXPECT_TRUE(Events().empty());
    ov::FillPixmap(*ov::gdi::DcPixels(dc), RECT{0, 0, 5, 5}, 0x0000FF);
    // A foreign handle is refused without ending the real loan, so the release that follows still
    // succeeds.
    EXPECT_EQ(front->ReleaseDC(reinterpret_cast<HDC>(0x1234)), DDERR_INVALIDPARAMS);
    EXPECT_EQ(front->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(Presents(), 1);
    EXPECT_EQ(ov::ReadRgb(Eye(true), 4, 4), 0x0000FFu);
    EXPECT_EQ(front->ReleaseDC(dc), DDERR_NODC);

    // The overlay's pattern: the back surface and a picture surface too.
    ASSERT_EQ(back->GetDC(&dc), DD_OK);
    EXPECT_EQ(back->ReleaseDC(dc), DD_OK);
    LPDIRECTDRAWSURFACE4 picture = CreateOffscreen(8, 8);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetDC(&dc), DD_OK);
    EXPECT_EQ(picture->ReleaseDC(dc), DD_OK);
    // Nothing was drawn through either context, yet the releases lead to one frame.
    EXPECT_EQ(Presents(), 1);
    EXPECT_EQ(front->Restore(), DD_OK);
}

TEST_F(BltTest, NoPresentWithoutTheChainOrAfterExclusiveModeEnds) {
    LPDIRECTDRAWSURFACE4 picture = CreateOffscreen(1280, 480);
    ASSERT_NE(picture, nullptr);
    // The test releases the picture itself below; left in the list, it would be released again by
    // TearDown.
    offscreen.clear();
    // The release order of the viewer's start-up and shut-down, with a
    // picture still pending at the end.
    first->Release();
    // Cleared pointers keep TearDown's ReleaseAll from releasing the same objects twice.
    first = nullptr;
    front->Release();
    front = nullptr;
    back = nullptr;
    dd->Release();
    dd = nullptr;
    // Events only reads the trace, whereas Presents would itself ask for a frame.
    std::vector<std::string> events = Events();
    EXPECT_EQ(Count(events, "display-restored"), 1);
    EXPECT_EQ(Count(events, "present"), 0);
    // The picture outlives the DirectDraw objects, and this is its last reference.
    EXPECT_EQ(picture->Release(), 0u);
}

}  // namespace
