// What a pixmap remembers of where its pixels came from, through the GDI
// calls a picture takes on its way to the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/display_mode.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixel_origin.h"

namespace {

using Kind = ov::OriginLayer::Kind;

// A 24-bit DIB of w x h in one colour, made into a bitmap of a 16-bit screen.
HBITMAP Picture(int w, int h, uint32_t rgb) {
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + size_t((w * 3 + 3) & ~3) * h);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(dib.data(), &header, sizeof header);
    uint8_t* bits = dib.data() + sizeof header;
    const size_t stride = size_t((w * 3 + 3) & ~3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bits + y * stride + 3 * x;
            p[0] = uint8_t(rgb);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb >> 16);
        }
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &header, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(dib.data()),
                                    DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

class PixelOrigin : public ::testing::Test {
protected:
    void SetUp() override { ov::SetDisplayModeState(640, 480, 16); }
    void TearDown() override { ov::ClearDisplayModeState(); }
};

TEST_F(PixelOrigin, ABitmapKeepsItsRowsAndAStretchCarriesThemWithTheirRectangle) {
    HBITMAP bitmap = Picture(800, 600, 0x123456);
    ASSERT_NE(bitmap, nullptr);
    const ov::Pixmap& narrowed = *ov::gdi::BitmapPixels(bitmap);
    ASSERT_EQ(narrowed.bpp, 16);
    ASSERT_TRUE(narrowed.origin);
    ASSERT_EQ(narrowed.origin->layers.size(), 1u);
    const std::shared_ptr<const ov::Pixmap> rows = narrowed.origin->layers[0].picture.lock();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->bpp, 24);
    EXPECT_EQ(ov::ReadRgb(*rows, 799, 599), 0x123456u);

    // The right half stretched over a 640 x 480 target, then text over it.
    std::unique_ptr<ov::Pixmap> target = ov::CreatePixmap(640, 480, 16);
    HDC from = CreateCompatibleDC(nullptr);
    SelectObject(from, bitmap);
    HDC to = ov::gdi::CreateTargetDC(target.get());
    ASSERT_TRUE(StretchBlt(to, 0, 0, 640, 480, from, 400, 0, 400, 600, SRCCOPY));
    SetBkColor(to, RGB(0, 0, 255));
    ASSERT_TRUE(TextOutA(to, 10, 20, "name", 4));
    ASSERT_TRUE(target->origin);
    const auto& layers = target->origin->layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].kind, Kind::Picture);
    EXPECT_EQ(layers[0].source.left, 0);  // all of the bitmap's rows, of which the stretch shows a part
    EXPECT_DOUBLE_EQ(layers[0].span.left, -640.0);
    EXPECT_DOUBLE_EQ(layers[0].span.right, 640.0);
    EXPECT_EQ(layers[0].at.left, 0);
    EXPECT_EQ(layers[0].at.right, 640);
    EXPECT_EQ(layers[1].kind, Kind::Text);
    EXPECT_EQ(layers[1].text, "name");
    EXPECT_TRUE(layers[1].opaque);
    EXPECT_EQ(layers[1].background, 0x0000FFu);
    EXPECT_EQ(layers[1].at.left, 10);
    EXPECT_EQ(layers[1].at.top, 20);

    // A fill over everything leaves nothing else to remember.
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    const RECT all{0, 0, 640, 480};
    FillRect(to, &all, black);
    ASSERT_TRUE(target->origin);
    ASSERT_EQ(target->origin->layers.size(), 1u);
    EXPECT_EQ(target->origin->layers[0].kind, Kind::Fill);
    DeleteObject(black);
    DeleteDC(to);
    DeleteDC(from);
    DeleteObject(bitmap);
}

TEST_F(PixelOrigin, OnlyTheNewestPicturesRowsAreKept) {
    HBITMAP first = Picture(64, 48, 0xFF0000);
    const std::weak_ptr<const ov::Pixmap> firstRows = ov::gdi::BitmapPixels(first)->origin->layers[0].picture;
    EXPECT_FALSE(firstRows.expired());
    HBITMAP second = Picture(64, 48, 0x00FF00);
    EXPECT_TRUE(firstRows.expired());
    EXPECT_FALSE(ov::gdi::BitmapPixels(second)->origin->layers[0].picture.expired());
    DeleteObject(first);
    DeleteObject(second);
}

TEST_F(PixelOrigin, PixelsWithoutARecordStayWithout) {
    // A 16-bit source says nothing of where it came from: the target's
    // pixels are all there is.
    std::unique_ptr<ov::Pixmap> source = ov::CreatePixmap(32, 32, 16);
    std::unique_ptr<ov::Pixmap> target = ov::CreatePixmap(64, 64, 16);
    HDC from = ov::gdi::CreateTargetDC(source.get());
    HDC to = ov::gdi::CreateTargetDC(target.get());
    ASSERT_TRUE(StretchBlt(to, 0, 0, 64, 64, from, 0, 0, 32, 32, SRCCOPY));
    EXPECT_FALSE(target->origin);
    DeleteDC(to);
    DeleteDC(from);
}

}  // namespace
