// Frames share the eye surfaces' pixels: a frame a device still holds keeps
// showing the pixels as they were when it was made, whatever is drawn into
// the surfaces afterwards, and a new frame shows the new pixels.
#include <memory>
#include <string>

#include "platform/ddraw/ddraw_fixture.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixel_heap.h"
#include "platform/user/screen_frame.h"

namespace {

// Colours that name their column and row: exact in a 32-bit mode.
uint32_t Coordinates(int x, int y) { return uint32_t(x) | uint32_t(y) << 12; }

// The blue, green and red bytes are in the order a 32-bit surface stores them, so this one value
// serves as the raw fill colour and as the colour read back. Coordinates cannot give it inside the
// surfaces: it would take x = 0x040 and y = 0xC08, which is row 3080 of 480.
constexpr uint32_t kFill = 0x00C08040;
// Right and bottom are exclusive: columns 10 to 109 and rows 20 to 69, 100 by 50 pixels.
const RECT kPart = {10, 20, 110, 70};
// The part's pixels taken from elsewhere in the same surface.
constexpr int kFromX = 300, kFromY = 200;

// Starts each test with both eyes holding Coordinates and no frame left from an earlier test, so a
// pixel that differs later can only come from the test's own writes.
class FrameSharingTest : public DirectDrawTest {
protected:
    void SetUp() override {
        DirectDrawTest::SetUp();
        ov::user::ResetScreenFrameForTesting();
        // Needs 32 bits: x runs to 639 and y, shifted by 12, reaches bit 20, and a 16-bit format
        // would drop the low bits that tell neighbouring pixels apart.
        ASSERT_EQ(InitDisplay(640, 480, 32), DD_OK);
        WritePixels(front, Coordinates);
        WritePixels(back, Coordinates);
        // Storage that a write leaves unwritten shows as this.
        ov::pixel_heap::FillOverwriteBlocksWith(0xAB);
    }
    void TearDown() override {
        // The heap's pattern and the screen's last frame outlive the fixture, so both are put back
        // before the base class takes the display down.
        ov::pixel_heap::FillOverwriteBlocksWith(-1);
        ov::user::ResetScreenFrameForTesting();
        DirectDrawTest::TearDown();
    }

    // One colour throughout, so that stretching it to another size gives that same colour whatever
    // way the scaling picks its source pixels. Returns null if no surface could be made; the
    // caller checks.
    LPDIRECTDRAWSURFACE4 FilledOffscreen() {
        LPDIRECTDRAWSURFACE4 picture = CreateOffscreen(64, 32);
        if (!picture) return nullptr;
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = kFill;
        EXPECT_EQ(picture->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
        return picture;
    }

    // Differences of `pixels` from `expected`, the first few named.
    static std::string Differences(const ov::Pixmap& pixels, uint32_t (*expected)(int x, int y)) {
        // Equal pictures give an empty string, so a comparison with "" prints the positions when
        // it fails. Counting goes on after the third: five wrong pixels from (10,20) read "10,20
        // 11,20 12,20 (5 pixels)".
        std::string text;
        int count = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (ov::ReadRgb(pixels, x, y) != expected(x, y) && ++count <= 3)
                    text += std::to_string(x) + "," + std::to_string(y) + " ";
        return count ? text + "(" + std::to_string(count) + " pixels)" : "";
    }
};

bool InPart(int x, int y) { return x >= kPart.left && x < kPart.right && y >= kPart.top && y < kPart.bottom; }
uint32_t Filled(int, int) { return kFill; }
uint32_t PartFilled(int x, int y) { return InPart(x, y) ? kFill : Coordinates(x, y); }
// Maps the part's corner (10,20) to (300,200) and its last pixel (109,69) to (399,249); outside
// the part nothing has moved.
uint32_t PartFromElsewhere(int x, int y) {
    return InPart(x, y) ? Coordinates(x - kPart.left + kFromX, y - kPart.top + kFromY) : Coordinates(x, y);
}

// One way of writing into a surface. `after` describes the whole surface, not just the written
// part, and assumes that it held Coordinates before `draw` ran.
struct Write {
    const char* what;
    void (*draw)(FrameSharingTest* test, LPDIRECTDRAWSURFACE4 surface, LPDIRECTDRAWSURFACE4 picture);
    uint32_t (*after)(int x, int y);
};

void Fill(LPDIRECTDRAWSURFACE4 surface, const RECT* rect) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = kFill;
    // Blt takes a pointer to a RECT it could change, so the constant is copied. With a null `rect`
    // the copy is unused and the whole surface is filled.
    RECT r = rect ? *rect : RECT{};
    EXPECT_EQ(surface->Blt(rect ? &r : nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
}

// Whole-surface writes need none of the old pixels, while writes to a part must keep those around
// it even if the surface moves to new storage because a frame holds the old.
const Write kWrites[] = {
    {"colour fill of the whole surface",
     [](FrameSharingTest*, LPDIRECTDRAWSURFACE4 s, LPDIRECTDRAWSURFACE4) { Fill(s, nullptr); }, Filled},
    {"colour fill of a part", [](FrameSharingTest*, LPDIRECTDRAWSURFACE4 s, LPDIRECTDRAWSURFACE4) { Fill(s, &kPart); },
     PartFilled},
    {"a picture stretched over the whole surface",
     [](FrameSharingTest*, LPDIRECTDRAWSURFACE4 s, LPDIRECTDRAWSURFACE4 picture) {
         // No rectangles on either side: 64 by 32 pixels are stretched to 640 by 480, ten times as
         // wide and fifteen times as high.
         EXPECT_EQ(s->Blt(nullptr, picture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
     },
     Filled},
    {"a picture stretched over a part",
     [](FrameSharingTest*, LPDIRECTDRAWSURFACE4 s, LPDIRECTDRAWSURFACE4 picture) {
         RECT part = kPart;
         EXPECT_EQ(s->Blt(&part, picture, nullptr, DDBLT_WAIT, nullptr), DD_OK);
     },
     PartFilled},
    {"a part of the surface copied within it",
     [](FrameSharingTest*, LPDIRECTDRAWSURFACE4 s, LPDIRECTDRAWSURFACE4) {
         RECT part = kPart;
         // Source and destination are the same surface but do not overlap. The source must still
         // be read as it was, even when the write gives the surface new storage.
         RECT from = {kFromX, kFromY, kFromX + (kPart.right - kPart.left), kFromY + (kPart.bottom - kPart.top)};
         EXPECT_EQ(s->Blt(&part, s, &from, DDBLT_WAIT, nullptr), DD_OK);
     },
     PartFromElsewhere},
    {"GDI drawing through the surface's DC",
     [](FrameSharingTest*, LPDIRECTDRAWSURFACE4 s, LPDIRECTDRAWSURFACE4) {
         HDC dc = nullptr;
         // A failed ASSERT leaves just this lambda, which is why the test asks HasFatalFailure
         // after each draw.
         ASSERT_EQ(s->GetDC(&dc), DD_OK);
         HBRUSH brush = CreateSolidBrush(RGB(0xC0, 0x80, 0x40));
         FillRect(dc, &kPart, brush);
         DeleteObject(brush);
         EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
     },
     PartFilled},
};

TEST_F(FrameSharingTest, AHeldFrameKeepsThePixelsItWasMadeWithAndTheNextShowsTheWrite) {
    LPDIRECTDRAWSURFACE4 picture = FilledOffscreen();
    ASSERT_NE(picture, nullptr);
    for (const Write& write : kWrites) {
        SCOPED_TRACE(write.what);
        // Undoes the previous row's write, so that each row is judged against Coordinates alone.
        WritePixels(front, Coordinates);
        const std::shared_ptr<const ov::Frame> held = ov::user::BuildFrame();
        ASSERT_TRUE(held->hasEyes());
        write.draw(this, front, picture);
        if (HasFatalFailure()) return;

        EXPECT_EQ(Differences(*held->left, Coordinates), "") << "the held frame's left eye";
        EXPECT_EQ(Differences(Eye(true), write.after), "") << "the surface";
        const std::shared_ptr<const ov::Frame> next = ov::user::BuildFrame();
        ASSERT_TRUE(next->hasEyes());
        // The write must also show in the version, not just in the pixels.
        EXPECT_NE(next->eyesVersion, held->eyesVersion);
        EXPECT_EQ(Differences(*next->left, write.after), "") << "the next frame's left eye";
        // The surface that was not written is shared by both frames as it is.
        EXPECT_EQ(next->right->bits, held->right->bits);
        // Equal pointers alone would also hold if both frames had changed together, so the pixels
        // are compared too.
        EXPECT_EQ(Differences(*next->right, Coordinates), "");
    }
}

TEST_F(FrameSharingTest, AFrameMadeWhileADcIsOutMissesWhatIsDrawnAfterIt) {
    HDC dc = nullptr;
    ASSERT_EQ(front->GetDC(&dc), DD_OK);
    HBRUSH brush = CreateSolidBrush(RGB(0xC0, 0x80, 0x40));
    FillRect(dc, &kPart, brush);
    // Made between two fills through the same DC: it must show the first and stay untouched by the
    // second, although the DC was handed out before the frame existed.
    const std::shared_ptr<const ov::Frame> during = ov::user::BuildFrame();
    ASSERT_TRUE(during->hasEyes());
    const RECT rest = {0, 0, 640, 480};
    FillRect(dc, &rest, brush);
    DeleteObject(brush);
    ASSERT_EQ(front->ReleaseDC(dc), DD_OK);

    EXPECT_EQ(Differences(*during->left, PartFilled), "");
    // The temporary frame lives until the end of the statement, long enough for its left eye to be
    // read.
    EXPECT_EQ(Differences(*ov::user::BuildFrame()->left, Filled), "");
}

TEST_F(FrameSharingTest, ASurfaceNoFrameHoldsIsWrittenInPlace) {
    {
        // Makes a frame and lets it go at the brace, so the surface has been shared once but no
        // longer is.
        const std::shared_ptr<const ov::Frame> gone = ov::user::BuildFrame();
        ASSERT_TRUE(gone->hasEyes());
    }
    // The layer's own last frame goes too, as when the chain is made anew.
    ov::user::ResetScreenFrameForTesting();
    // The address is noted before the fill: with no holder left the write must not move the pixels
    // to another block.
    const uint8_t* bits = Eye(true).bits;
    Fill(front, &kPart);
    EXPECT_EQ(Eye(true).bits, bits);
    EXPECT_EQ(Differences(Eye(true), PartFilled), "");
}

}  // namespace
