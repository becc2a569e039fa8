// Resampling a picture onto a rectangle of another size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gdi/pixmap.h"
#include "platform/gdi/resample.h"
#include "platform/gdi/resample_rows.h"

namespace {

std::unique_ptr<ov::Pixmap> Solid(int w, int h, int bpp, uint32_t rgb) {
    std::unique_ptr<ov::Pixmap> p = ov::CreatePixmap(w, h, bpp);
    ov::FillPixmap(*p, RECT{0, 0, w, h}, rgb);
    return p;
}

TEST(Resample, AFlatColourStaysFlatAtEverySizeAndOnlyTheClipIsWritten) {
    constexpr uint32_t kColour = 0x3C8AF1, kAround = 0x123456;
    const struct {
        int w, h;
        ov::Span to;
    } cases[] = {
        {300, 200, {10, 20, 110, 87}},      // shrunk
        {40, 30, {5.5, 3.25, 180.5, 150}},  // enlarged, edges between pixels
        {640, 480, {0, 0, 200, 150}},       // shrunk past the width of the filter
        {7, 3, {0, 0, 199, 151}},           // a source smaller than the filter
        {50, 40, {0, 0, 90, 72}},           // 5 to 9: some centres fall on source pixels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::unique_ptr<ov::Pixmap> src = Solid(c.w, c.h, 24, kColour);
        std::unique_ptr<ov::Pixmap> dst = Solid(200, 160, 32, kAround);
        const RECT clip{30, 40, 90, 80};
        ov::Resample(*src, RECT{0, 0, c.w, c.h}, *dst, c.to, clip);
        for (int y = 0; y < dst->height; ++y)
            for (int x = 0; x < dst->width; ++x) {
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom &&
                                    x >= std::floor(c.to.left) && x < std::ceil(c.to.right) &&
                                    y >= std::floor(c.to.top) && y < std::ceil(c.to.bottom);
                ASSERT_EQ(ov::ReadRgb(*dst, x, y), inside ? kColour : kAround) << x << "," << y;
            }
    }
}

TEST(Resample, TheSameSizeOnWholePixelsIsACopy) {
    std::unique_ptr<ov::Pixmap> src = ov::CreatePixmap(64, 48, 24);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ov::WriteRgb(*src, x, y, uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | (x ^ y));
    std::unique_ptr<ov::Pixmap> dst = ov::CreatePixmap(100, 100, 32);
    ov::Resample(*src, RECT{8, 4, 40, 36}, *dst, ov::Span{10, 20, 42, 52}, RECT{0, 0, 100, 100});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(ov::ReadRgb(*dst, 10 + x, 20 + y), ov::ReadRgb(*src, 8 + x, 4 + y));
}

TEST(Resample, ShrinkingFinePrintAveragesInsteadOfAliasing) {
    // One-pixel black and white columns shrunk by three: every output pixel
    // is close to the mean grey, where picking pixels would give black or
    // white.
    std::unique_ptr<ov::Pixmap> src = ov::CreatePixmap(300, 30, 24);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 300; ++x) ov::WriteRgb(*src, x, y, x % 2 ? 0xFFFFFF : 0);
    std::unique_ptr<ov::Pixmap> dst = ov::CreatePixmap(100, 10, 32);
    ov::Resample(*src, RECT{0, 0, 300, 30}, *dst, ov::Span{0, 0, 100, 10}, RECT{0, 0, 100, 10});
    for (int x = 5; x < 95; ++x) {
        const int grey = int(ov::ReadRgb(*dst, x, 5) & 0xFF);
        EXPECT_NEAR(grey, 128, 12) << x;
    }
}

TEST(Resample, TheVectorRowsGiveWhatThePlainLoopsGive) {
#if defined(__x86_64__) || defined(__i386__)
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
        GTEST_SKIP() << "this processor has no AVX2 with FMA";
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
    // A picture whose every pixel differs from its neighbours, shrunk (many
    // taps) and enlarged (the four of the fixed-tap rows), each to widths
    // that leave the vector rows a tail for the plain loop.
    std::unique_ptr<ov::Pixmap> src = ov::CreatePixmap(211, 97, 24);
    for (int y = 0; y < src->height; ++y)
        for (int x = 0; x < src->width; ++x)
            ov::WriteRgb(*src, x, y, (uint32_t(x * 2654435761u + y * 40503u) >> 8) & 0xFFFFFF);
    const ov::Span sizes[] = {{0, 0, 67, 31}, {0, 0, 501, 233}, {1.5, 2.25, 90.5, 60}};
    for (const ov::Span& to : sizes) {
        SCOPED_TRACE(std::to_string(to.right) + "x" + std::to_string(to.bottom));
        std::unique_ptr<ov::Pixmap> vector = Solid(520, 240, 32, 0);
        std::unique_ptr<ov::Pixmap> plain = Solid(520, 240, 32, 0);
        const RECT from{0, 0, src->width, src->height}, clip{0, 0, 520, 240};
        ov::Resample(*src, from, *vector, to, clip);
        ov::resample::UseVectorRows(false);
        ov::Resample(*src, from, *plain, to, clip);
        ov::resample::UseVectorRows(true);
        // A fused multiply-add rounds once where the plain loop rounds twice:
        // a channel may come out one step apart, never more.
        int worst = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 520; ++x) {
                const uint32_t a = ov::ReadRgb(*vector, x, y), b = ov::ReadRgb(*plain, x, y);
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
            }
        EXPECT_LE(worst, 1);
    }
}

}  // namespace
