// Colour tables, palettes and the conversion of packed DIBs to device bitmaps.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "loading/dib_palette.h"
#include "loading/picture.h"

namespace {

// The block is a 40-byte header, a colour table of 4-byte entries and rows of zero bytes, in one
// piece as the functions under test expect. Callers overwrite the rows or the table where a test
// depends on them.
std::vector<uint8_t> InfoDib(uint16_t bitCount, uint32_t clrUsed, int width = 2, int height = 2) {
    BITMAPINFOHEADER h;
    std::memset(&h, 0, sizeof h);
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biClrUsed = clrUsed;
    // A zero biClrUsed stands for a full table up to 8 bits per pixel, so 4 bits give 16 entries,
    // and for no table above that. A nonzero count is taken at any depth, which is how a 24-bit
    // DIB gets a table here.
    uint32_t colours = clrUsed ? clrUsed : (bitCount <= 8 ? 1u << bitCount : 0u);
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 9 bytes and take 12.
    size_t stride = (size_t(width) * bitCount / 8 + 3) & ~size_t(3);
    std::vector<uint8_t> dib(40 + 4 * colours + stride * height);
    std::memcpy(dib.data(), &h, sizeof h);
    // The three channels run at different rates so that a swapped channel shows: entry 10 is blue
    // 30, green 20, red 245. The fourth byte stays zero.
    for (uint32_t i = 0; i < colours; ++i) {
        dib[40 + 4 * i + 0] = uint8_t(3 * i);    // blue
        dib[40 + 4 * i + 1] = uint8_t(2 * i);    // green
        dib[40 + 4 * i + 2] = uint8_t(255 - i);  // red
    }
    return dib;
}

// The older 12-byte header has 3-byte table entries. The size covers the largest case at either
// depth: 256 entries and two 24-bit rows of 8 bytes.
std::vector<uint8_t> CoreDib(uint16_t bitCount) {
    BITMAPCOREHEADER h;
    std::memset(&h, 0, sizeof h);
    h.bcSize = 12;
    h.bcWidth = 2;
    h.bcHeight = 2;
    h.bcPlanes = 1;
    h.bcBitCount = bitCount;
    std::vector<uint8_t> dib(12 + 3 * 256 + 16);
    std::memcpy(dib.data(), &h, sizeof h);
    return dib;
}

// One header with the answers expected for it; palette says whether BuildDibPalette returns one at
// all.
struct HeaderCase {
    const char* name;
    std::vector<uint8_t> dib;
    DWORD colours;
    DWORD tableBytes;
    bool palette;
};

class DibHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(DibHeaderTest, ColourCountTableSizeAndPalette) {
    const HeaderCase& c = GetParam();
    EXPECT_EQ(DibColorCount(c.dib.data()), c.colours);
    EXPECT_EQ(DibPaletteBytes(c.dib.data()), c.tableBytes);
    LOGPALETTE* palette = BuildDibPalette(c.dib.data());
    EXPECT_EQ(palette != nullptr, c.palette);
    if (palette != nullptr) {
        EXPECT_EQ(palette->palVersion, 0x300);
        // A 24-bit DIB without a table still gets a palette, with 256 entries.
        EXPECT_EQ(palette->palNumEntries, c.colours ? c.colours : 256u);
        // The palette is the caller's to release, with LocalFree.
        LocalFree(palette);
    }
}

// Table bytes are four per colour after an info header and three after a core header, so 256
// colours take 1024 or 768. Core headers and depths of 16 and 32 bits get no palette.
INSTANTIATE_TEST_SUITE_P(Headers, DibHeaderTest,
                         ::testing::Values(HeaderCase{"Info8Bit", InfoDib(8, 0), 256, 1024, true},
                                           HeaderCase{"Info8BitSixteenUsed", InfoDib(8, 16), 16, 64, true},
                                           HeaderCase{"Info4Bit", InfoDib(4, 0), 16, 64, true},
                                           HeaderCase{"Info1Bit", InfoDib(1, 0), 2, 8, true},
                                           HeaderCase{"Info24Bit", InfoDib(24, 0), 0, 0, true},
                                           HeaderCase{"Info24BitWithTable", InfoDib(24, 256), 256, 1024, true},
                                           HeaderCase{"Info16Bit", InfoDib(16, 0), 0, 0, false},
                                           HeaderCase{"Info32Bit", InfoDib(32, 0), 0, 0, false},
                                           HeaderCase{"Core8Bit", CoreDib(8), 256, 768, false},
                                           HeaderCase{"Core24Bit", CoreDib(24), 0, 0, false}),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// The index holds red in bits 0 to 2, green in bits 3 to 5 and blue in bits 6 and 7, in steps of
// 32, 32 and 64. Index 73 is 64 + 8 + 1, one step of each: 32, 32, 64.
TEST(DibPaletteTest, TrueColourGetsTheThreeThreeTwoCube) {
    std::vector<uint8_t> dib = InfoDib(24, 0);
    LOGPALETTE* palette = BuildDibPalette(dib.data());
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->palNumEntries, 256);
    struct Entry {
        int index;
        int red, green, blue;
    } expected[] = {{0, 0, 0, 0},   {7, 224, 0, 0},       {8, 0, 32, 0},   {63, 224, 224, 0},
                    {64, 0, 0, 64}, {255, 224, 224, 192}, {73, 32, 32, 64}};
    const PALETTEENTRY* entries = palette->palPalEntry;
    for (const Entry& e : expected) {
        EXPECT_EQ(entries[e.index].peRed, e.red) << e.index;
        EXPECT_EQ(entries[e.index].peGreen, e.green) << e.index;
        EXPECT_EQ(entries[e.index].peBlue, e.blue) << e.index;
        EXPECT_EQ(entries[e.index].peFlags, 0) << e.index;
    }
    LocalFree(palette);
}

// The table stores blue first and PALETTEENTRY red first, so the order must be turned round.
TEST(DibPaletteTest, TableEntriesBecomePaletteEntries) {
    std::vector<uint8_t> dib = InfoDib(8, 16);
    LOGPALETTE* palette = BuildDibPalette(dib.data());
    ASSERT_NE(palette, nullptr);
    const PALETTEENTRY* entries = palette->palPalEntry;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(entries[i].peRed, 255 - i);
        EXPECT_EQ(entries[i].peGreen, 2 * i);
        EXPECT_EQ(entries[i].peBlue, 3 * i);
        EXPECT_EQ(entries[i].peFlags, 0);
    }
    LocalFree(palette);
}

TEST(DibPaletteTest, NullDibGetsNoPalette) {
    EXPECT_EQ(BuildDibPalette(nullptr), nullptr);
    EXPECT_EQ(CreateDibPalette(nullptr), nullptr);
    EXPECT_EQ(DibToBitmap(nullptr), nullptr);
}

// Reads one pixel through a memory DC, y counted from the top. The old bitmap is selected back
// before the DC goes, because GDI cannot delete a bitmap still selected into one and the callers
// delete theirs.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

TEST(DibToBitmapTest, ColourDibBecomesBitmapOfItsSizeTopRowFirst) {
    // 3 x 2, bottom-up: the bottom row is blue, green, red; the top row white, black, grey.
    std::vector<uint8_t> dib = InfoDib(24, 0, 3, 2);
    uint8_t* bits = dib.data() + 40;
    const uint8_t bottom[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const uint8_t top[] = {255, 255, 255, 0, 0, 0, 128, 128, 128};
    std::memcpy(bits, bottom, 9);
    // The second stored row starts at byte 12: 9 bytes of pixels and 3 of padding.
    std::memcpy(bits + 12, top, 9);

    HBITMAP bitmap = DibToBitmap(dib.data());
    ASSERT_NE(bitmap, nullptr);
    BITMAP info;
    ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(bitmap, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(bitmap, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(PixelOf(bitmap, 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(PixelOf(bitmap, 2, 1), RGB(255, 0, 0));
    DeleteObject(bitmap);
}

TEST(DibToBitmapTest, GreyDibIsReadThroughItsRamp) {
    std::vector<uint8_t> dib = InfoDib(8, 256, 2, 1);
    // InfoDib's own table would make index 0 red; this one makes each entry the grey of its index.
    for (int i = 0; i < 256; ++i) std::memset(dib.data() + 40 + 4 * i, i, 3);
    dib[40 + 1024] = 0;
    dib[40 + 1024 + 1] = 255;

    HBITMAP bitmap = DibToBitmap(dib.data());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(PixelOf(bitmap, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(bitmap, 1, 0), RGB(255, 255, 255));
    DeleteObject(bitmap);
}

}  // namespace
