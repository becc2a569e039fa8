/*
 * Converts DIBs held in memory with CreateDIBitmap and compares the pixels with the colours they
 * were built from. A table of cases crosses header kinds, depths, masks and row orders with a
 * 32-bit and a 16-bit screen; the other tests cover the reduction to 5-6-5, run-length data,
 * palette indexes and refusals. The display mode is shared state: it must be set before a
 * conversion, which takes its format from it, and cleared afterwards so that later tests see the
 * desktop format again.
 */
#include <gtest/gtest.h>

#include <string>

#include "dib_builder.h"
#include "platform/gdi/display_mode.h"
#include "platform/gdi/gdi_internal.h"

namespace {

using gditest::DibPlan;
using gditest::Header;

// Every channel is either 0 or 255, so these colours survive 5 and 6 bits per channel unchanged
// and the same expected values hold for both screens. Black and white come first to serve the
// 1-bit cases.
const uint32_t kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF};

// Index of the colour at (x, y): every row and column differ.
int ColourAt(int x, int y, int n) { return (x + 2 * y) % n; }

struct Case {
    Header header;
    int bpp;
    uint32_t compression;
    // Stays zero in the BI_RGB cases, where the depth alone fixes the layout.
    uint32_t masks[3];
    bool topDown;
};

std::string Name(const Case& c) {
    return "header " + std::to_string(int(c.header)) + " bpp " + std::to_string(c.bpp) + " compression " +
           std::to_string(c.compression) + (c.topDown ? " top-down" : " bottom-up");
}

// Builds the packed DIB a case describes and converts it with the screen DC.
HBITMAP Convert(const Case& c, int* colourCount) {
    DibPlan s;
    s.header = c.header;
    s.bpp = c.bpp;
    s.compression = c.compression;
    std::copy(c.masks, c.masks + 3, s.masks);
    s.topDown = c.topDown;
    // One bit can index two colours; the other depths use all seven.
    int n = c.bpp == 1 ? 2 : 7;
    if (c.bpp <= 8) s.palette.assign(kColours, kColours + n);
    // A core header has no field for the number of colours, so the count is set for the other
    // kinds only.
    if (c.bpp <= 8 && c.header != Header::Core) s.clrUsed = uint32_t(n);
    // A core header's table always has an entry for every index.
    if (c.bpp <= 8 && c.header == Header::Core) s.palette.resize(size_t(1) << c.bpp, 0x808080);
    *colourCount = n;
    std::vector<uint8_t> dib = gditest::DibHead(s);
    // Up to 8 bits a pixel is an index into the table; above that it is the colour itself.
    std::vector<uint8_t> bits = gditest::DibRows(s, [&](int x, int y) {
        int i = ColourAt(x, y, n);
        return c.bpp <= 8 ? uint32_t(i) : kColours[i];
    });
    HDC screen = GetDC(nullptr);
    // The same bytes are passed twice: first as the header that gives the new bitmap its size,
    // then as the description of the supplied bits. The bitmap's depth comes from the screen, not
    // from the DIB.
    HBITMAP bitmap = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), CBM_INIT,
                                    bits.data(), reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

TEST(CreateDIBitmap, EveryDepthAndHeaderKindInTheScreensFormat) {
    // Some masks differ on purpose from the usual layouts: one 32-bit case has red in the lowest
    // byte, and the V5 case has three 10-bit channels from bits 22, 12 and 2, which must be
    // narrowed to the screen's depth.
    const Case cases[] = {
        {Header::Core, 1, BI_RGB, {}, false},
        {Header::Core, 4, BI_RGB, {}, false},
        {Header::Core, 8, BI_RGB, {}, false},
        {Header::Core, 24, BI_RGB, {}, false},
        {Header::Info, 1, BI_RGB, {}, false},
        {Header::Info, 4, BI_RGB, {}, true},
        {Header::Info, 8, BI_RGB, {}, false},
        {Header::Info, 8, BI_RGB, {}, true},
        {Header::Info, 16, BI_RGB, {}, false},
        {Header::Info, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, true},
        {Header::Info, 24, BI_RGB, {}, false},
        {Header::Info, 24, BI_RGB, {}, true},
        {Header::Info, 32, BI_RGB, {}, false},
        {Header::Info, 32, BI_BITFIELDS, {0x000000FF, 0x0000FF00, 0x00FF0000}, false},
        {Header::V4, 8, BI_RGB, {}, true},
        {Header::V4, 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, false},
        {Header::V5, 24, BI_RGB, {}, false},
        {Header::V5, 32, BI_BITFIELDS, {0xFFC00000, 0x003FF000, 0x00000FFC}, true},
    };
    for (int bpp : {32, 16}) {
        // The 32-bit pass sets no mode, because that is the desktop's own depth.
        if (bpp == 16) ov::SetDisplayModeState(640, 480, 16);
        for (const Case& c : cases) {
            int n = 0;
            HBITMAP bitmap = Convert(c, &n);
            ASSERT_NE(bitmap, nullptr) << Name(c);
            const ov::Pixmap* pixels = ov::gdi::BitmapPixels(bitmap);
            ASSERT_EQ(pixels->bpp, bpp) << Name(c);
            // The plan in Convert sets no size, so 5 x 3 is what DibPlan starts with. An odd width
            // also makes the rows of most depths need padding.
            ASSERT_EQ(pixels->width, 5);
            ASSERT_EQ(pixels->height, 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    ASSERT_EQ(ov::ReadRgb(*pixels, x, y), kColours[ColourAt(x, y, n)])
                        << Name(c) << " at " << x << "," << y;
            EXPECT_TRUE(DeleteObject(bitmap));
        }
        ov::ClearDisplayModeState();
    }
}

TEST(CreateDIBitmap, TwentyFourBitsToRgb565KeepTheTopBits) {
    ov::SetDisplayModeState(640, 480, 16);
    DibPlan s;
    s.width = 3;
    s.height = 1;
    // The second colour tells truncation from rounding: 0x07 >> 3 and 0x03 >> 2 are both 0, while
    // rounding 7 * 31 / 255 to the nearest step would give 1. The third has just the kept bits
    // set.
    const uint32_t in[] = {0x8743F9, 0x070307, 0xF8FCF8};
    std::vector<uint8_t> dib = gditest::DibHead(s);
    std::vector<uint8_t> bits = gditest::DibRows(s, [&](int x, int) { return in[x]; });
    HBITMAP bitmap = CreateDIBitmap(nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), CBM_INIT,
                                    bits.data(), reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
    // The bitmap keeps the format it was created in, so the mode can go before the pixels are
    // read.
    ov::ClearDisplayModeState();
    const ov::Pixmap* p = ov::gdi::BitmapPixels(bitmap);
    ASSERT_NE(p, nullptr);
    const uint16_t* words = reinterpret_cast<const uint16_t*>(p->bits);
    EXPECT_EQ(words[0], (0x87 >> 3) << 11 | (0x43 >> 2) << 5 | 0xF9 >> 3);
    EXPECT_EQ(words[1], 0);
    EXPECT_EQ(words[2], 0xFFFF);
    // Reading back repeats the top bits at the bottom: red 16 gives 16 << 3 | 16 >> 2 = 0x84, and
    // green 16 gives 16 << 2 | 16 >> 4 = 0x41.
    EXPECT_EQ(ov::ReadRgb(*p, 0, 0), 0x8441FFu);
    DeleteObject(bitmap);
}

// Rows long enough for every width of the vectorised conversion, and odd
// enough to leave a tail: each pixel must follow the top-bits rule.
TEST(CreateDIBitmap, LongRowsTo565FollowThePixelRuleToTheLastColumn) {
    ov::SetDisplayModeState(640, 480, 16);
    // The widths lie just below, at and just above 8 and 16; 41 and 1283 leave tails of 9 and 3
    // after whole groups of 16.
    for (int width : {1, 7, 8, 15, 16, 17, 41, 1283}) {
        DibPlan s;
        s.width = width;
        s.height = 3;
        // The large multipliers spread neighbouring pixels over the colour range, so a shifted or
        // repeated column shows. The products are unsigned, so wrapping is well defined.
        auto colour = [](int x, int y) { return uint32_t(x * 2654435761u + uint32_t(y) * 40503u) & 0xFFFFFF; };
        std::vector<uint8_t> dib = gditest::DibHead(s);
        std::vector<uint8_t> bits = gditest::DibRows(s, colour);
        HBITMAP bitmap = CreateDIBitmap(nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), CBM_INIT,
                                        bits.data(), reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
        const ov::Pixmap* p = ov::gdi::BitmapPixels(bitmap);
        ASSERT_NE(p, nullptr);
        for (int y = 0; y < 3; ++y) {
            const uint16_t* row = reinterpret_cast<const uint16_t*>(p->row(y));
            for (int x = 0; x < width; ++x) {
                uint32_t c = colour(x, y);
                // A colour has 24 bits, so shifting by 19 leaves just the top five of red; green
                // and blue need a mask to drop the channels above them.
                ASSERT_EQ(row[x], ((c >> 19) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F)))
                    << "width " << width << " at " << x << "," << y;
            }
        }
        DeleteObject(bitmap);
    }
    ov::ClearDisplayModeState();
}

TEST(CreateDIBitmap, RunLengthAndPaletteIndexTables) {
    // RLE8, 4 x 2: bottom row "run of 3 x index 1, then index 2", top row "literal 2 0 1 2".
    DibPlan s;
    s.width = 4;
    s.height = 2;
    s.bpp = 8;
    s.compression = BI_RLE8;
    s.palette = {0x000000, 0xFF0000, 0x0000FF};
    s.clrUsed = 3;
    std::vector<uint8_t> dib = gditest::DibHead(s);
    const uint8_t rle[] = {3, 1, 1, 2, 0, 0, 0, 4, 2, 0, 1, 2, 0, 1};
    // Byte 20 is the low byte of biSizeImage. The length of run-length data cannot be computed
    // from the dimensions, so the header has to state it; 14 fits in this one byte.
    dib[20] = sizeof rle;
    HBITMAP bitmap = CreateDIBitmap(nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), CBM_INIT, rle,
                                    reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    const ov::Pixmap* p = ov::gdi::BitmapPixels(bitmap);
    // Listed top row first, while the stream above draws the bottom row first.
    const uint32_t expected[2][4] = {{0x0000FF, 0, 0xFF0000, 0x0000FF}, {0xFF0000, 0xFF0000, 0xFF0000, 0x0000FF}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(ov::ReadRgb(*p, x, y), expected[y][x]) << x << "," << y;
    DeleteObject(bitmap);

    // A run past the row's end is refused.
    const uint8_t bad[] = {5, 1, 0, 1};
    dib[20] = sizeof bad;
    EXPECT_EQ(CreateDIBitmap(nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), CBM_INIT, bad,
                             reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS),
              nullptr);

    // DIB_PAL_COLORS: the table indexes the DC's palette (here the default one).
    DibPlan pal;
    // The plan has no colours of its own; the two Put16 calls append the table, because
    // DIB_PAL_COLORS entries are 16-bit palette indexes rather than colours.
    pal.width = 2;
    pal.height = 1;
    pal.bpp = 8;
    pal.clrUsed = 2;
    std::vector<uint8_t> head = gditest::DibHead(pal);
    gditest::Put16(head, 13);  // red
    gditest::Put16(head, 16);  // blue
    // Two pixels and two bytes of padding. Pixel 0 has index 1, which leads to palette entry 16,
    // blue; pixel 1 has index 0, which leads to entry 13, red.
    const uint8_t indexes[4] = {1, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    bitmap = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(head.data()), CBM_INIT, indexes,
                            reinterpret_cast<const BITMAPINFO*>(head.data()), DIB_PAL_COLORS);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(ov::ReadRgb(*ov::gdi::BitmapPixels(bitmap), 0, 0), 0x0000FFu);
    EXPECT_EQ(ov::ReadRgb(*ov::gdi::BitmapPixels(bitmap), 1, 0), 0xFF0000u);
    DeleteObject(bitmap);
}

TEST(CreateDIBitmap, RefusesWhatItCannotRead) {
    size_t before = ov::gdi::LiveObjectCount();
    DibPlan s;
    std::vector<uint8_t> dib = gditest::DibHead(s);
    // Large enough for the unchanged header: three rows of 5 * 3 bytes, padded to 16 each, need
    // 48.
    std::vector<uint8_t> bits(64, 0);
    // Null data is replaced by the zero-filled bits, so the case of a null pixel pointer is called
    // directly further down.
    auto make = [&](const std::vector<uint8_t>& head, DWORD init = CBM_INIT, const void* data = nullptr) {
        return CreateDIBitmap(nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(head.data()), init,
                              data ? data : bits.data(), reinterpret_cast<const BITMAPINFO*>(head.data()),
                              DIB_RGB_COLORS);
    };
    // Patches one little-endian field in a copy of a good header, so each refusal has a single
    // cause. Offsets count from the header: 0 is its size, 4 the width, 8 the height, 14 the depth
    // and 16 the compression.
    auto with = [&](size_t offset, uint32_t value, int bytes) {
        std::vector<uint8_t> copy = dib;
        for (int b = 0; b < bytes; ++b) copy[offset + size_t(b)] = uint8_t(value >> (8 * b));
        return copy;
    };
    EXPECT_EQ(make(with(14, 2, 2)), nullptr) << "2 bits";
    EXPECT_EQ(make(with(14, 64, 2)), nullptr) << "64 bits";
    EXPECT_EQ(make(with(16, BI_JPEG, 4)), nullptr);
    EXPECT_EQ(make(with(16, BI_RLE8, 4)), nullptr) << "RLE8 needs 8 bits";
    EXPECT_EQ(make(with(0, 52, 4)), nullptr) << "unknown header size";
    EXPECT_EQ(make(with(4, 0, 4)), nullptr) << "no width";
    std::vector<uint8_t> huge = with(4, 16384, 4);
    huge[8] = 0x01;
    huge[9] = 0x40;  // 16385 rows: one more than 1 GiB of 32-bit pixels
    EXPECT_EQ(make(huge), nullptr);
    // A negative height means top-down rows, but INT_MIN has no positive counterpart in 32 bits,
    // so it cannot be turned into a row count by negation.
    EXPECT_EQ(make(with(8, 0x80000000u, 4)), nullptr) << "height INT_MIN";
    EXPECT_EQ(CreateDIBitmap(nullptr, nullptr, 0, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBitmap(nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), CBM_INIT, nullptr,
                             reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS),
              nullptr);
    EXPECT_EQ(ov::gdi::LiveObjectCount(), before);

    // Without CBM_INIT the bitmap is made, black.
    HBITMAP blank = make(dib, 0);
    ASSERT_NE(blank, nullptr);
    // The last pixel of the 5 x 3 bitmap.
    EXPECT_EQ(ov::ReadRgb(*ov::gdi::BitmapPixels(blank), 4, 2), 0u);
    DeleteObject(blank);
}

}  // namespace
