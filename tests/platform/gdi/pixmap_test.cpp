#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "dib_builder.h"
#include "platform/gdi/display_mode.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixel_format.h"
#include "platform/gdi/pixel_heap.h"
#include "platform/gdi/pixmap.h"
#include "platform/gdi/resample.h"
#include "platform/kernel/page_blocks.h"
#include "support/c_heap.h"
// A second time on purpose: every declaration of the header stands inside its guard.
#include "platform/gdi/pixel_heap.h"

namespace {

using ov::Pixmap;

// Creates a pixmap and, for indexed depths, gives it a palette in blue, green, red order. A null
// result is passed through, so refusals stay visible to the caller.
std::unique_ptr<Pixmap> Make(int w, int h, int bpp, const uint32_t* masks = nullptr) {
    auto p = ov::CreatePixmap(w, h, bpp, masks);
    if (p && bpp <= 8) {
        // Black, white and the primaries first, so that every format can hold them.
        p->palette = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
        // One bit leaves just black and white. Four and eight bits get 16 entries, those after the
        // fifth being black.
        p->palette.resize(std::min<size_t>(size_t(1) << bpp, 16));
    }
    return p;
}

TEST(Pixmap, NarrowingKeepsTopBitsAndWideningRepeatsThem) {
    struct Case {
        uint32_t written, read565, read555;
    } cases[] = {
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {0x000000, 0x000000, 0x000000},
        // 0x87 -> r5 16 -> 0x84; 0x43 -> g6 16 -> 0x41 (g5 8 -> 0x42); 0xF9 -> b5 31 -> 0xFF
        {0x8743F9, 0x8441FF, 0x8442FF},
        // just below a step: no rounding up
        {0x070307, 0x000000, 0x000000},
        {0x080408, 0x080408, 0x080008},
    };
    auto p565 = Make(1, 1, 16);
    auto p555 = Make(1, 1, 16, ov::kRgb555Masks);
    // In the last case green 4 is exactly one step of six bits, so 565 gives 4 back; with five
    // bits 4 >> 3 is 0 and the green is lost.
    for (const Case& c : cases) {
        ov::WriteRgb(*p565, 0, 0, c.written);
        ov::WriteRgb(*p555, 0, 0, c.written);
        EXPECT_EQ(ov::ReadRgb(*p565, 0, 0), c.read565) << std::hex << c.written;
        EXPECT_EQ(ov::ReadRgb(*p555, 0, 0), c.read555) << std::hex << c.written;
    }
    // The stored 565 word itself.
    ov::WriteRgb(*p565, 0, 0, 0x8743F9);
    // The two bytes are joined low byte first: 16 << 11, 16 << 5 and 31 make 0x821F.
    EXPECT_EQ(p565->bits[0] | p565->bits[1] << 8, (0x87 >> 3) << 11 | (0x43 >> 2) << 5 | (0xF9 >> 3));
}

TEST(Pixmap, SizesAreCheckedBeforeAnyAllocation) {
    EXPECT_EQ(ov::CreatePixmap(0, 10, 32), nullptr);
    EXPECT_EQ(ov::CreatePixmap(10, -1, 32), nullptr);
    EXPECT_EQ(ov::CreatePixmap(10, 10, 2), nullptr);
    EXPECT_EQ(ov::CreatePixmap(INT_MAX, INT_MAX, 32), nullptr);
    // One row more than 1 GiB of 32-bit pixels.
    EXPECT_EQ(ov::CreatePixmap(16384, 16385, 32), nullptr);
    // The row alone has 2^28 * 24 bits, more than 32 bits can count, so the size has to be worked
    // out in a wider type. The two rows would take 1.5 GiB.
    EXPECT_EQ(ov::CreatePixmap(1 << 28, 2, 24), nullptr);
    auto p = ov::CreatePixmap(3, 2, 24);
    ASSERT_NE(p, nullptr);
    // Three pixels take 9 bytes, and rows are rounded up to a multiple of four.
    EXPECT_EQ(p->stride, 12u);
    EXPECT_EQ(p->bits[0], 0);
}

// The resident size of this process.
long ResidentKiB() {
    // The first two numbers in statm are the total and the resident size, both in pages. With
    // 4096-byte pages each one counts as 4 KiB; -1 stands for a failed read.
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(statm);
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One picture's road to the screen in the 16-bit mode, as the viewer takes
// it: the decoder's 24-bit store and the packed DIB built from it in the C
// heap, the device bitmap made from the DIB, and the picture surface the
// bitmap is copied onto.
void ShowPictureOfSize(int width, int height) {
    // The mode stays set on return, so code running afterwards still sees 16 bits.
    ov::SetDisplayModeState(640, 480, 16);
    gditest::DibPlan plan;
    plan.width = width;
    plan.height = height;
    const std::vector<uint8_t> head = gditest::DibHead(plan);
    const size_t rowBytes = gditest::RowBytes(width, 24), bytes = rowBytes * size_t(height);
    {
        std::unique_ptr<uint8_t[]> store(new uint8_t[bytes]);
        // Writing every byte makes the pages resident; memory merely allocated would not show up
        // in ResidentKiB.
        std::memset(store.get(), 0x5A, bytes);
        std::unique_ptr<uint8_t[]> dib(new uint8_t[head.size() + bytes]);
        std::memcpy(dib.get(), head.data(), head.size());
        std::memcpy(dib.get() + head.size(), store.get(), bytes);
        // Released before the bitmap is made, so that the 24-bit store and the bitmap are never
        // held together.
        store.reset();
        // The default plan has a 40-byte header and a 24-bit DIB here has no table, so the pixels
        // start right at head.size().
        const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.get());
        HBITMAP bitmap =
            CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, dib.get() + head.size(), info, DIB_RGB_COLORS);
        ASSERT_NE(bitmap, nullptr);
        dib.reset();
        const ov::Pixmap* pixels = ov::gdi::BitmapPixels(bitmap);
        auto surface = ov::CreatePixmap(width, height, 16);
        ASSERT_NE(surface, nullptr);
        ov::StretchPixmap(*pixels, 0, 0, width, height, *surface, 0, 0, width, height);
        // `pixels` points into the bitmap object, so the bitmap can go only after the copy is
        // done.
        DeleteObject(bitmap);
    }
}

TEST(PixelHeap, AZeroedBlockIsZeroWhateverTheBlockBeforeItHeld) {
    // A frame's block and a picture's, and a glyph's from the C heap.
    for (size_t bytes : {size_t(1000), size_t(640 * 480 * 2), size_t(1920) * 1080 * 4}) {
        for (int round = 0; round < 3; ++round) {
            auto used = ov::pixel_heap::Allocate(bytes, ov::pixel_heap::Use::Overwritten);
            ASSERT_NE(used, nullptr);
            std::memset(used.get(), 0x5A, bytes);
            used.reset();
            for (auto use : {ov::pixel_heap::Use::Zeroed, ov::pixel_heap::Use::WrittenSoon}) {
                auto block = ov::pixel_heap::Allocate(bytes, use);
                ASSERT_NE(block, nullptr);
                for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(block.get()[i], 0) << bytes << " bytes, at " << i;
            }
        }
    }
}

TEST(PixelHeap, TheMemoryOfABigPictureIsGivenBackOnceItIsShown) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine by design";
#endif
    ShowPictureOfSize(1280, 480);
    const long before = ResidentKiB();
    ASSERT_GT(before, 0);
    // A smaller picture after a big one: what is kept of the big one for a
    // next picture of its size goes back as soon as the sizes change.
    ShowPictureOfSize(8000, 4000);  // 96 MB in 24 bits
    ShowPictureOfSize(1280, 480);
    EXPECT_LT(ResidentKiB() - before, 16 * 1024) << "KiB held after the small picture";
    // The big one again, and the program rests: of the picture on show
    // only its full-colour rows stay, for the screen's own resolution.
    ShowPictureOfSize(8000, 4000);
    ov::page_blocks::ReleaseKept();
    EXPECT_LT(ResidentKiB() - before, 8000 * 4000 * 3 / 1024 + 16 * 1024) << "KiB held after the big picture";
}

TEST(PixelHeap, APictureSharedOutAmongTheWorkersAddsNoArenaToTheCHeap) {
    const int arenas = ovtest::CHeapArenas();
    if (arenas < 0) GTEST_SKIP() << "the allocator does not say";
    // Converted into the display's format and stretched, both in bands.
    ShowPictureOfSize(3840, 1080);
    ShowPictureOfSize(3840, 1080);
    // An eye's half of a picture resampled onto a panel, in bands too.
    auto picture = ov::CreatePixmap(3584, 2016, 24);
    auto panel = ov::CreatePixmap(1920, 1080, 32);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(panel, nullptr);
    ov::Resample(*picture, RECT{0, 0, 3584, 2016}, *panel, ov::Span{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1080});
    EXPECT_EQ(ovtest::CHeapArenas(), arenas);
}

// Converts and copies pixels through every road that takes a block for
// overwriting, with that block filled with `fill` first, and gives the
// colours that came out.
std::vector<uint32_t> OverwrittenPixels(int fill, const gditest::DibPlan& plan) {
    ov::pixel_heap::FillOverwriteBlocksWith(fill);
    std::vector<uint32_t> out;
    std::vector<uint8_t> dib = gditest::DibHead(plan);
    std::vector<uint8_t> bits = gditest::DibRows(plan, [&](int x, int y) {
        // The factor spreads one number over all three channels: x 1, y 0 gives 37 * 0x010307 =
        // 0x257003. The mask keeps the result within 24 bits.
        const uint32_t rgb = uint32_t(x * 37 + y * 11) * 0x010307u & 0xFFFFFF;
        // Indexes are taken modulo the palette size to stay inside the table, so an indexed plan
        // must have a palette that isn't empty.
        return plan.bpp <= 8 ? uint32_t(x + y) % uint32_t(plan.palette.size()) : rgb;
    });
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), CBM_INIT,
                                    bits.data(), reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // A failed creation leaves `out` empty, which the caller notices by its size.
    ov::Pixmap* pixels = bitmap ? ov::gdi::BitmapPixels(bitmap) : nullptr;
    if (pixels) {
        // A blit of the bitmap onto itself goes through a copy of it.
        ov::StretchPixmap(*pixels, 0, 0, pixels->width, pixels->height, *pixels, 1, 1, pixels->width - 1,
                          pixels->height - 1);
        for (int y = 0; y < pixels->height; ++y)
            for (int x = 0; x < pixels->width; ++x) out.push_back(ov::ReadRgb(*pixels, x, y));
    }
    DeleteObject(bitmap);
    // Takes the fill byte back, so that it doesn't reach allocations made after this function.
    ov::pixel_heap::FillOverwriteBlocksWith(-1);
    return out;
}

TEST(PixelHeap, NoBlockHandedOutForOverwritingIsReadBeforeItIsWritten) {
    // The plans vary in row padding, direction and depth: seven 24-bit pixels take 21 bytes padded
    // to 24, and nine 4-bit pixels end in half a byte.
    gditest::DibPlan plans[6];
    plans[0].bpp = 24;
    plans[1].bpp = 24, plans[1].topDown = true, plans[1].width = 7;
    plans[2].bpp = 32;
    plans[3].bpp = 16;
    plans[4].bpp = 8, plans[4].palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, plans[4].clrUsed = 4;
    plans[5].bpp = 4, plans[5].width = 9, plans[5].palette = {0x000000, 0xFFFFFF, 0x808080}, plans[5].clrUsed = 3;
    for (int bpp : {32, 16}) {
        ov::SetDisplayModeState(640, 480, bpp);
        for (const gditest::DibPlan& plan : plans) {
            // A byte used before being written would show up as 0x00 in one run and 0xFF in the
            // other, so equal results mean that no leftover reached the picture.
            const std::vector<uint32_t> zeros = OverwrittenPixels(0x00, plan), ones = OverwrittenPixels(0xFF, plan);
            ASSERT_EQ(zeros.size(), size_t(plan.width * plan.height)) << plan.bpp;
            EXPECT_EQ(zeros, ones) << "a " << plan.bpp << "-bit DIB in a " << bpp << "-bit mode";
        }
    }
}

// The source column (or row) each destination one samples.
int Sampled(int x, int sw, int dw) { return int((2LL * x + 1) * sw / (2LL * dw)); }

TEST(StretchPixmap, SamplesTheNearestSourcePixelByItsCentre) {
    // Short ones, and big ones that are shared out in bands of rows.
    struct Case {
        int sh, dw, dh;
    } cases[] = {{3, 640, 5},        {3, 641, 5},       {3, 1600, 5},       {3, 3200, 5},     {3, 7, 5},
                 {1100, 1024, 2000}, {300, 1024, 1999}, {1100, 1600, 1100}, {1100, 1300, 777}};
    for (const Case& c : cases) {
        // The source stays at 32 bits because its colours hold coordinates, column above bit 12
        // and row below, which a narrower format would round. Both stay under 4096, so they can't
        // run into each other.
        auto src = Make(1600, c.sh, 32);
        for (int x = 0; x < 1600; ++x)
            for (int y = 0; y < c.sh; ++y) ov::WriteRgb(*src, x, y, uint32_t(x) << 12 | uint32_t(y));
        auto dst = Make(c.dw, c.dh, 32);
        ov::StretchPixmap(*src, 0, 0, 1600, c.sh, *dst, 0, 0, c.dw, c.dh);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                ASSERT_EQ(ov::ReadRgb(*dst, x, y),
                          uint32_t(Sampled(x, 1600, c.dw)) << 12 | uint32_t(Sampled(y, c.sh, c.dh)))
                    << c.dw << "x" << c.dh << " from 1600x" << c.sh << " at " << x << "," << y;
    }
}

TEST(StretchPixmap, ClipsBothRectanglesAndKeepsTheMapping) {
    auto src = Make(10, 1, 32);
    // Colours start at 1, so source column 0 differs from black.
    for (int x = 0; x < 10; ++x) ov::WriteRgb(*src, x, 0, uint32_t(x + 1));
    auto dst = Make(8, 1, 32);
    ov::FillPixmap(*dst, RECT{0, 0, 8, 1}, 0xABCDEF);
    // 20 columns wide from -4: only destination 0..7 exists, mapping 2:1 from source -2.
    ov::StretchPixmap(*src, -2, 0, 10, 1, *dst, -4, 0, 20, 1);
    for (int x = 0; x < 8; ++x) {
        // Destination column 0 is number 4 of the 20, which samples 2 and so source 0, colour 1.
        // Column 7 is number 11, samples 5 and gives source 3, colour 4.
        int s = -2 + Sampled(x + 4, 10, 20);
        uint32_t expected = s < 0 ? 0xABCDEF : uint32_t(s + 1);
        EXPECT_EQ(ov::ReadRgb(*dst, x, 0), expected) << x;
    }
    // Nothing at all when the sizes are empty or negative.
    ov::StretchPixmap(*src, 0, 0, 0, 1, *dst, 0, 0, 8, 1);
    ov::StretchPixmap(*src, 0, 0, 10, 1, *dst, 0, 0, -8, 1);
    // Column 7 still holds colour 4 from the clipped copy, so the two empty calls drew nothing.
    EXPECT_EQ(ov::ReadRgb(*dst, 7, 0), uint32_t(-2 + Sampled(11, 10, 20) + 1));
}

TEST(StretchPixmap, OverlappingCopyWithinOnePixmapReadsTheOriginal) {
    auto p = Make(6, 1, 16);
    for (int x = 0; x < 6; ++x) ov::WriteRgb(*p, x, 0, uint32_t(x * 8) << 16);
    // Moves five pixels one column to the right within the same row. Copying left to right without
    // a buffer would smear column 0 across all of them.
    ov::StretchPixmap(*p, 0, 0, 5, 1, *p, 1, 0, 5, 1);
    // Five bits widen by repeating their top bits: source column 4 holds red 32, which reads back
    // as 32 | 1 = 33.
    for (int x = 1; x < 6; ++x) EXPECT_EQ(ov::ReadRgb(*p, x, 0) >> 16, uint32_t((x - 1) * 8 | (x - 1) * 8 >> 5));
}

// A null `masks` means the default layout of the depth, which for 16 bits is 565.
struct Format {
    const char* name;
    int bpp;
    const uint32_t* masks;
};
// Ten bits per channel, so conversion has to widen beyond eight bits as well as narrow.
const uint32_t kOddMasks32[3] = {0x3FF00000, 0x000FFC00, 0x000003FF};
const uint32_t kBgr565[3] = {0x001F, 0x07E0, 0xF800};
const Format kFormats[] = {
    {"1", 1, nullptr},           {"4", 4, nullptr},       {"8", 8, nullptr},   {"555", 16, ov::kRgb555Masks},
    {"565", 16, nullptr},        {"bgr565", 16, kBgr565}, {"24", 24, nullptr}, {"8888", 32, nullptr},
    {"101010", 32, kOddMasks32},
};

TEST(StretchPixmap, ConvertsEveryFormatIntoEveryOther) {
    // Every channel here is 0 or 255, which any mask width returns unchanged, and the colours are
    // in the palettes from Make. So exact equality can be asked for all pairs.
    const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};
    for (const Format& from : kFormats) {
        for (const Format& to : kFormats) {
            // One-bit pixmaps hold only black and white, the first two colours, so pairs with one
            // of them use two columns.
            int n = (from.bpp == 1 || to.bpp == 1) ? 2 : 5;
            for (bool scaled : {false, true}) {
                auto src = Make(n, 2, from.bpp, from.masks);
                for (int x = 0; x < n; ++x) {
                    ov::WriteRgb(*src, x, 0, colours[x]);
                    // The second row runs backwards, so that mixing up the rows shows.
                    ov::WriteRgb(*src, x, 1, colours[n - 1 - x]);
                }
                int dw = scaled ? 2 * n : n;
                auto dst = Make(dw, 2, to.bpp, to.masks);
                ov::StretchPixmap(*src, 0, 0, n, 2, *dst, 0, 0, dw, 2);
                for (int x = 0; x < dw; ++x) {
                    // At double width two destination columns share one source column: 0 and 1
                    // read 0, 2 and 3 read 1.
                    int sx = scaled ? x / 2 : x;
                    EXPECT_EQ(ov::ReadRgb(*dst, x, 0), colours[sx]) << from.name << " -> " << to.name << " x " << x;
                    EXPECT_EQ(ov::ReadRgb(*dst, x, 1), colours[n - 1 - sx]) << from.name << " -> " << to.name;
                }
            }
        }
    }
}

TEST(Pixmap, FillClipsAndToRgb24IsTopDown) {
    auto p = Make(3, 2, 16);
    // Clipped to the 3x2 pixmap, this leaves columns 0 and 1 of row 1.
    ov::FillPixmap(*p, RECT{-5, 1, 2, 9}, 0xFF0000);
    EXPECT_EQ(ov::ReadRgb(*p, 0, 0), 0u);
    EXPECT_EQ(ov::ReadRgb(*p, 1, 1), 0xFF0000u);
    EXPECT_EQ(ov::ReadRgb(*p, 2, 1), 0u);
    std::vector<uint8_t> rgb = ov::ToRgb24(*p);
    ASSERT_EQ(rgb.size(), 18u);
    // Rows are packed without padding, so pixel (0, 1) starts at 3 * 3 = 9, red first.
    EXPECT_EQ(rgb[9], 255);  // (0, 1) red
    EXPECT_EQ(rgb[10], 0);
    EXPECT_EQ(rgb[0], 0);
}

TEST(Pixmap, IndexesPastThePaletteReadAsBlack) {
    // Created directly instead of through Make, since the test needs a palette with a single
    // entry.
    auto p = ov::CreatePixmap(2, 1, 8);
    p->palette = {{10, 20, 30, 0}};
    p->bits[0] = 0;
    p->bits[1] = 200;
    EXPECT_EQ(ov::ReadRgb(*p, 0, 0), 0x1E140Au);
    EXPECT_EQ(ov::ReadRgb(*p, 1, 0), 0u);
    auto dst = ov::CreatePixmap(2, 1, 32);
    // Stretching must treat the bad index the same way as ReadRgb, not read past the palette.
    ov::StretchPixmap(*p, 0, 0, 2, 1, *dst, 0, 0, 2, 1);
    EXPECT_EQ(ov::ReadRgb(*dst, 1, 0), 0u);
}

}  // namespace

namespace {

void ExpectMatchesThePlainLoop(const char* name, bool (*narrow)(const uint8_t*, uint16_t*, int)) {
    const int counts[] = {1, 3, 7, 8, 9, 15, 16, 17, 23, 24, 31, 32, 33, 47, 48, 49, 641};
    for (int count : counts) {
        // Exactly as long as the pixels, so that the sanitizers see any
        // read or write past the row.
        std::vector<uint8_t> source(3 * size_t(count));
        for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 37 + i / 5);
        std::vector<uint16_t> expected(source.size() / 3), got(source.size() / 3, 0xEEEE);
        ov::pixels::Bgr24RowTo565Plain(source.data(), expected.data(), count);
        ASSERT_TRUE(narrow(source.data(), got.data(), count)) << name << " did not run";
        EXPECT_EQ(got, expected) << name << " count " << count;
    }
}

TEST(Bgr24RowTo565, ThePlainLoopKeepsTopBitsAndTheChosenRowsMatchIt) {
    const uint8_t bgr[3] = {0xF9, 0x43, 0x87};
    uint16_t one = 0;
    ov::pixels::Bgr24RowTo565Plain(bgr, &one, 1);
    EXPECT_EQ(one, (0x87 >> 3) << 11 | (0x43 >> 2) << 5 | (0xF9 >> 3));
    ExpectMatchesThePlainLoop(
        "chosen", [](const uint8_t* s, uint16_t* d, int n) { return ov::pixels::Bgr24RowTo565(s, d, n), true; });
}

TEST(Bgr24RowTo565, TheAvx2RowsMatchThePlainLoop) {
#if defined(__x86_64__) || defined(__i386__)
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this processor has no AVX2";
    ExpectMatchesThePlainLoop("avx2", ov::pixels::Bgr24RowTo565Avx2);
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

}  // namespace
