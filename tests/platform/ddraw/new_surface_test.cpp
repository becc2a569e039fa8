// A new off-screen surface reads as black wherever nothing has drawn on it,
// whatever its block held before: the block comes from the heap uncleared,
// filled here with a pattern that would show.
#include <memory>
#include <string>

#include "platform/ddraw/ddraw_fixture.h"
#include "platform/ddraw/ddraw_objects.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixel_heap.h"

namespace {

// Never black, in either display format.
uint32_t Picture(int x, int y) { return ((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) & 0xFFFFFF) | 0x404040; }

// The raw value of a colour-fill blit that gives `rgb` on this surface.
DWORD FillValue(LPDIRECTDRAWSURFACE4 surface, uint32_t rgb) {
    DDSURFACEDESC2 desc = {};
    // GetSurfaceDesc tells from dwSize which structure it was handed, so the size is set before
    // the call.
    desc.dwSize = sizeof desc;
    surface->GetSurfaceDesc(&desc);
    if (desc.ddpfPixelFormat.dwRGBBitCount != 16) return rgb;
    // Five bits of red, six of green and five of blue, each cut from the top of its byte: 0x123456
    // gives 2, 13 and 10, packed as 0x11AA. The low bits are lost, which InFormat allows for in
    // the expected colour.
    return (rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F);
}

// One case: a way of drawing, and a rule that says pixel by pixel what must be there afterwards.
// Both are plain function pointers, so the lambdas in the table capture nothing and get the
// surface, source and size as arguments.
struct Drawing {
    const char* name;
    int width, height;
    // Draws on the new surface; `source` is a memory DC holding a bitmap of
    // the surface's size painted with Picture.
    void (*draw)(LPDIRECTDRAWSURFACE4 surface, HDC source, int width, int height);
    // The colour expected at (x, y) afterwards.
    uint32_t (*expect)(int x, int y, int width, int height);
};

// Draws between GetDC and ReleaseDC. A failed ASSERT here returns from this function only: the
// failure is recorded, but the test goes on to its read-back.
void ThroughDc(LPDIRECTDRAWSURFACE4 surface, void (*draw)(HDC dc, HDC source, int width, int height), HDC source,
               int width, int height) {
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    draw(dc, source, width, height);
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
}

// The width of 9 makes rows of 18 bytes at 16 bits, which is no multiple of four, so rows rounded
// up to one have spare bytes for the padding check.
const Drawing kDrawings[] = {
    {"nothing drawn", 9, 5, [](LPDIRECTDRAWSURFACE4, HDC, int, int) {}, [](int, int, int, int) { return 0u; }},
    {"only a DC taken and given back", 9, 5,
     [](LPDIRECTDRAWSURFACE4 s, HDC src, int w, int h) {
         ThroughDc(
             s, [](HDC, HDC, int, int) {}, src, w, h);
     },
     [](int, int, int, int) { return 0u; }},
    {"a picture one column wider than its halves, halves exchanged", 641, 6,
     [](LPDIRECTDRAWSURFACE4 s, HDC src, int w, int h) {
         ThroughDc(
             s,
             [](HDC dc, HDC from, int width, int height) {
                 // 641 / 2 is 320, so the two blits cover columns 0 to 639 and nothing writes
                 // column 640, which must stay black. Column 0 shows source column 320, and column
                 // 320 shows source column 0.
                 const int half = width / 2;
                 StretchBlt(dc, 0, 0, half, height, from, half, 0, half, height, SRCCOPY);
                 StretchBlt(dc, half, 0, half, height, from, 0, 0, half, height, SRCCOPY);
             },
             src, w, h);
     },
     [](int x, int y, int w, int) {
         const int half = w / 2;
         return x >= 2 * half ? 0u : Picture(x < half ? x + half : x - half, y);
     }},
    {"a blit into the middle", 10, 8,
     [](LPDIRECTDRAWSURFACE4 s, HDC src, int w, int h) {
         // Covers columns 2 to 6 and rows 3 to 6. Source (1, 1) lands on (2, 3), hence x - 1 and y
         // - 2 in the expected colour.
         ThroughDc(
             s, [](HDC dc, HDC from, int, int) { BitBlt(dc, 2, 3, 5, 4, from, 1, 1, SRCCOPY); }, src, w, h);
     },
     [](int x, int y, int, int) { return x >= 2 && x < 7 && y >= 3 && y < 7 ? Picture(x - 1, y - 2) : 0u; }},
    {"a blit whose source reaches past its bitmap", 10, 8,
     [](LPDIRECTDRAWSURFACE4 s, HDC src, int w, int h) {
         // From (6, 5) a 10 by 8 bitmap has only 4 columns and 3 rows left. The rest of the
         // requested area gets no source pixels and must read black, not the block's old pattern.
         ThroughDc(
             s, [](HDC dc, HDC from, int, int) { BitBlt(dc, 0, 0, 10, 8, from, 6, 5, SRCCOPY); }, src, w, h);
     },
     [](int x, int y, int, int) { return x < 4 && y < 3 ? Picture(x + 6, y + 5) : 0u; }},
    {"a blit reaching past the surface", 10, 8,
     [](LPDIRECTDRAWSURFACE4 s, HDC src, int w, int h) {
         // Only 3 of the 4 columns and 2 of the 4 rows fall on the surface.
         ThroughDc(
             s, [](HDC dc, HDC from, int, int) { BitBlt(dc, 7, 6, 4, 4, from, 0, 0, SRCCOPY); }, src, w, h);
     },
     [](int x, int y, int, int) { return x >= 7 && y >= 6 ? Picture(x - 7, y - 6) : 0u; }},
    {"a rectangle filled through the DC", 10, 8,
     [](LPDIRECTDRAWSURFACE4 s, HDC src, int w, int h) {
         ThroughDc(
             s,
             [](HDC dc, HDC, int, int) {
                 // Right and bottom are exclusive: columns 1 to 3, rows 1 and 2. RGB() puts red in
                 // the lowest byte, while the expected colour is written with red in the highest.
                 RECT r = {1, 1, 4, 3};
                 HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x40, 0x80));
                 FillRect(dc, &r, brush);
                 DeleteObject(brush);
             },
             src, w, h);
     },
     [](int x, int y, int, int) { return x >= 1 && x < 4 && y >= 1 && y < 3 ? 0x204080u : 0u; }},
    {"a part filled with a colour", 10, 8,
     [](LPDIRECTDRAWSURFACE4 s, HDC, int, int) {
         DDBLTFX fx = {};
         fx.dwSize = sizeof fx;
         fx.dwFillColor = FillValue(s, 0x123456);
         RECT part = {0, 2, 10, 5};
         s->Blt(&part, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
     },
     [](int, int y, int, int) { return y >= 2 && y < 5 ? 0x123456u : 0u; }},
    {"the whole filled, then drawn on", 10, 8,
     [](LPDIRECTDRAWSURFACE4 s, HDC src, int w, int h) {
         DDBLTFX fx = {};
         fx.dwSize = sizeof fx;
         fx.dwFillColor = FillValue(s, 0x654321);
         // Once the whole surface has a colour, the 2 by 2 blit that follows must leave the other
         // pixels at it and not bring black back.
         s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
         ThroughDc(
             s, [](HDC dc, HDC from, int, int) { BitBlt(dc, 0, 0, 2, 2, from, 0, 0, SRCCOPY); }, src, w, h);
     },
     [](int x, int y, int, int) { return x < 2 && y < 2 ? Picture(x, y) : 0x654321u; }},
    {"a surface copied onto itself before anything else", 10, 8,
     [](LPDIRECTDRAWSURFACE4 s, HDC, int, int) {
         // Copies the left half over the right with nothing drawn yet, so the copied pixels and
         // the untouched half must both read black.
         RECT from = {0, 0, 5, 8}, to = {5, 0, 10, 8};
         s->Blt(&to, s, &from, DDBLT_WAIT, nullptr);
     },
     [](int, int, int, int) { return 0u; }},
};

// A colour as a pixmap of `format`'s kind holds it.
uint32_t InFormat(const ov::Pixmap& format, uint32_t rgb) {
    // Writing one pixel and reading it back rounds the expected colour as the surface's format
    // does, so the comparison can be exact at 16 bits too.
    auto one = ov::CreatePixmap(1, 1, format.bpp, format.masks);
    ov::WriteRgb(*one, 0, 0, rgb);
    return ov::ReadRgb(*one, 0, 0);
}

class NewSurfaceTest : public DirectDrawTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        // The fill is set through a free function and not held by the fixture, so it is put back
        // to -1 here however the test ended.
        ov::pixel_heap::FillOverwriteBlocksWith(-1);
        DirectDrawTest::TearDown();
    }
};

TEST_P(NewSurfaceTest, ReadsBlackWhereverNothingDrew) {
    ASSERT_EQ(InitDisplay(640, 480, DWORD(GetParam())), DD_OK);
    for (const Drawing& d : kDrawings) {
        SCOPED_TRACE(d.name);
        HDC screen = GetDC(nullptr);
        // Made to match the screen DC: a fresh memory DC holds a monochrome bitmap, and a bitmap
        // compatible with it would lose the colours.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, d.width, d.height);
        ReleaseDC(nullptr, screen);
        ASSERT_NE(bitmap, nullptr);
        ov::Pixmap* painted = ov::gdi::BitmapPixels(bitmap);
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) ov::WriteRgb(*painted, x, y, Picture(x, y));
        HDC source = CreateCompatibleDC(nullptr);
        SelectObject(source, bitmap);

        // Read back through the surface's DC, as a program reads it, and as
        // a frame that shares the pixels sees them.
        for (bool shared : {false, true}) {
            for (int fill : {0xA5, 0xFF}) {
                SCOPED_TRACE(std::string(shared ? "shared" : "through the DC") + ", fill " + std::to_string(fill));
                // The pattern is on only while the surface is created, so pixmaps made later, such
                // as InFormat's single pixel, are not made under it.
                ov::pixel_heap::FillOverwriteBlocksWith(fill);
                LPDIRECTDRAWSURFACE4 surface = CreateOffscreen(DWORD(d.width), DWORD(d.height));
                ov::pixel_heap::FillOverwriteBlocksWith(-1);
                ASSERT_NE(surface, nullptr);
                d.draw(surface, source, d.width, d.height);

                HDC dc = nullptr;
                // Declared outside the branch so that the shared pixels live until the checks are
                // done; `pixels` is only a raw pointer.
                std::shared_ptr<const ov::Pixmap> frame;
                const ov::Pixmap* pixels = nullptr;
                if (shared) {
                    frame = static_cast<ov::ddraw::Surface*>(surface)->Share();
                    pixels = frame.get();
                } else {
                    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
                    pixels = ov::gdi::DcPixels(dc);
                }
                ASSERT_NE(pixels, nullptr);
                const size_t rowBytes = size_t(pixels->width) * size_t(pixels->bpp / 8);
                for (int y = 0; y < d.height; ++y) {
                    for (int x = 0; x < d.width; ++x) {
                        ASSERT_EQ(ov::ReadRgb(*pixels, x, y), InFormat(*pixels, d.expect(x, y, d.width, d.height)))
                            << x << "," << y;
                    }
                    for (size_t i = rowBytes; i < pixels->stride; ++i)
                        ASSERT_EQ(pixels->row(y)[i], 0) << "row " << y << " is padded with zeros";
                }
                if (dc) {
                    EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
                }
            }
        }
        // The DC goes first, because a bitmap cannot be deleted while it is selected into one.
        DeleteDC(source);
        DeleteObject(bitmap);
    }
}

// A surface read first, by a blit from it: black reaches the eye.
TEST_P(NewSurfaceTest, BlitFromItBeforeAnyDrawingShowsBlack) {
    ASSERT_EQ(InitDisplay(640, 480, DWORD(GetParam())), DD_OK);
    ov::pixel_heap::FillOverwriteBlocksWith(0xA5);
    LPDIRECTDRAWSURFACE4 surface = CreateOffscreen(1280, 480);
    ov::pixel_heap::FillOverwriteBlocksWith(-1);
    ASSERT_NE(surface, nullptr);
    RECT left = {0, 0, 640, 480};
    ASSERT_EQ(front->Blt(nullptr, surface, &left, DDBLT_WAIT, nullptr), DD_OK);
    const ov::Pixmap& eye = Eye(true);
    // Steps of 7 and 3 sample 69 rows of 214 columns, enough to show a pattern that fills the
    // whole block without reading all 307200 pixels.
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 3) ASSERT_EQ(ov::ReadRgb(eye, x, y), 0u) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(DisplayDepths, NewSurfaceTest, ::testing::Values(16, 32));

}  // namespace
