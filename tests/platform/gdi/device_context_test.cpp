/*
 * Checks how device contexts, bitmaps, brushes and palettes behave as handles: what a new DC
 * holds, when a selected object can be deleted, and what calls return for unknown or dead handles.
 * Several tests compare LiveObjectCount before and after, so whatever they create has to be
 * released again. The last tests follow the screen's format and copy pixels between a surface the
 * test owns and a memory DC, in both directions.
 */
#include <gtest/gtest.h>

#include "platform/gdi/display_mode.h"
#include "platform/faults/faults.h"
#include "platform/gdi/gdi_internal.h"

namespace {

using ov::gdi::LiveObjectCount;

// Gives -1, which is no valid depth, when the handle is not a bitmap, so a comparison with an
// expected depth fails visibly.
int BitmapBpp(HBITMAP bitmap) {
    BITMAP info{};
    if (GetObjectA(bitmap, sizeof info, &info) != int(sizeof info)) return -1;
    return info.bmBitsPixel;
}

TEST(DeviceContext, MemoryDcStartsWithTheOneByOneDefaultBitmap) {
    size_t before = LiveObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // Only the DC is counted; the default bitmap it starts with adds nothing.
    EXPECT_EQ(LiveObjectCount(), before + 1);
    EXPECT_EQ(ov::gdi::DcPixels(dc), nullptr);

    // Created while the DC still holds its default bitmap, which is what decides the depth checked
    // below.
    HBITMAP mine = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ initial = SelectObject(dc, mine);
    ASSERT_NE(initial, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(initial, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // A bitmap compatible with a DC holding the default bitmap is monochrome.
    EXPECT_EQ(BitmapBpp(mine), 1);
    // The default bitmap goes back in first, because a bitmap cannot be deleted while a DC holds
    // it.
    EXPECT_EQ(SelectObject(dc, initial), mine);
    EXPECT_TRUE(DeleteObject(mine));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(DeviceContext, BitmapSelectedIntoADcCannotBeDeletedUntilTheDcLetsGo) {
    size_t before = LiveObjectCount();
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 2);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    ASSERT_NE(SelectObject(dc, bitmap), nullptr);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr) << "one DC at a time";
    EXPECT_FALSE(DeleteObject(bitmap));
    // The refused deletion has no delayed effect: the pixels are still there, and the bitmap has
    // to be deleted again once it is free.
    EXPECT_NE(ov::gdi::BitmapPixels(bitmap), nullptr);

    // Deleting the DC releases the selection; the bitmap stays alive.
    EXPECT_TRUE(DeleteDC(dc));
    ASSERT_NE(ov::gdi::BitmapPixels(bitmap), nullptr);
    EXPECT_NE(SelectObject(other, bitmap), nullptr);
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(ov::gdi::BitmapPixels(bitmap), nullptr);
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(DeviceContext, UnknownAndStaleHandlesFailCleanly) {
    // An invented value. Each call must recognise it as unknown and give its own failure value,
    // CLR_INVALID, 0, FALSE or null, instead of following it as a pointer.
    HGDIOBJ bogus = reinterpret_cast<HGDIOBJ>(uintptr_t(0x1234567));
    HDC bogusDc = static_cast<HDC>(bogus);
    EXPECT_FALSE(DeleteObject(bogus));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_FALSE(DeleteDC(bogusDc));
    EXPECT_EQ(SelectObject(bogusDc, GetStockObject(WHITE_BRUSH)), nullptr);
    EXPECT_EQ(GetPixel(bogusDc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetBkColor(bogusDc, 0), CLR_INVALID);
    EXPECT_EQ(SetBkMode(bogusDc, OPAQUE), 0);
    EXPECT_EQ(GetObjectA(bogus, 100, nullptr), 0);
    EXPECT_EQ(CreateCompatibleDC(bogusDc), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(bogusDc, 2, 2), nullptr);
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(bogusDc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);

    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(dc));
    // The handle is dead after the first deletion, so a second one must fail and not release
    // anything twice.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(ov::gdi::DcPixels(dc), nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(ov::gdi::BrushColor(brush, nullptr));
    EXPECT_FALSE(DeleteObject(brush));
    // A DC is no object for DeleteObject, and ReleaseDC is only for borrowed DCs.
    HDC memory = CreateCompatibleDC(nullptr);
    // Neither wrong call may harm the DC, which DeleteDC still accepts at the end.
    EXPECT_FALSE(DeleteObject(memory));
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
    EXPECT_TRUE(DeleteDC(memory));
}

TEST(DeviceContext, CreateCompatibleDcFaultGivesNull) {
    // The number picks one call: the second fails, while the first and third succeed.
    ov::SetFaults("CreateCompatibleDC@2");
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HDC third = CreateCompatibleDC(nullptr);
    ov::SetFaults("");
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    DeleteDC(first);
    DeleteDC(third);
}

TEST(DeviceContext, StockObjectsSurviveDeletion) {
    const int brushes[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH};
    const COLORREF colours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), 0};
    size_t before = LiveObjectCount();
    for (int i = 0; i < 5; ++i) {
        HBRUSH brush = static_cast<HBRUSH>(GetStockObject(brushes[i]));
        // Deleting a stock object reports success but changes nothing, as the colour read
        // afterwards shows.
        EXPECT_TRUE(DeleteObject(brush));
        // Starts at a value that is none of the expected colours, so a result that was never
        // written is noticed.
        COLORREF c = 1;
        ASSERT_TRUE(ov::gdi::BrushColor(brush, &c));
        EXPECT_EQ(c, colours[i]);
    }
    // The null brush is a valid handle but has no colour to report.
    EXPECT_FALSE(ov::gdi::BrushColor(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), nullptr));
    EXPECT_NE(GetStockObject(SYSTEM_FONT), nullptr);
    EXPECT_NE(GetStockObject(DEFAULT_PALETTE), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(DeviceContext, TextAttributesDefaultAndReturnThePreviousValue) {
    HDC dc = CreateCompatibleDC(nullptr);
    ov::gdi::TextAttributes a{};
    ASSERT_TRUE(ov::gdi::DcTextAttributes(dc, &a));
    EXPECT_EQ(a.bkColor, RGB(255, 255, 255));
    EXPECT_EQ(a.textColor, RGB(0, 0, 0));
    EXPECT_EQ(a.bkMode, OPAQUE);
    EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // An unknown mode returns 0 and leaves the current one alone; the attributes read below still
    // say TRANSPARENT.
    EXPECT_EQ(SetBkMode(dc, 99), 0);
    ASSERT_TRUE(ov::gdi::DcTextAttributes(dc, &a));
    EXPECT_EQ(a.bkColor, RGB(1, 2, 3));
    EXPECT_EQ(a.textColor, RGB(4, 5, 6));
    EXPECT_EQ(a.bkMode, TRANSPARENT);
    EXPECT_FALSE(ov::gdi::DcTextAttributes(nullptr, &a));
    DeleteDC(dc);
}

TEST(DeviceContext, PalettesAreAcceptedWithoutEffect) {
    size_t before = LiveObjectCount();
    // LOGPALETTE has room for one entry, so two more behind it make the three that palNumEntries
    // announces.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } block{};
    block.head.palVersion = 0x300;
    block.head.palNumEntries = 3;
    HPALETTE palette = CreatePalette(&block.head);
    ASSERT_NE(palette, nullptr);
    WORD count = 0;
    // For a palette GetObjectA delivers only the number of entries, as a two-byte WORD.
    EXPECT_EQ(GetObjectA(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, 3);

    HDC screen = GetDC(nullptr);
    HPALETTE previous = SelectPalette(screen, palette, FALSE);
    EXPECT_EQ(previous, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(screen), 0u);
    // The earlier palette is put back before the test's own palette is deleted.
    EXPECT_EQ(SelectPalette(screen, previous, FALSE), palette);
    EXPECT_EQ(SelectObject(screen, palette), nullptr) << "palettes are selected with SelectPalette";
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_TRUE(DeleteObject(palette));
    // The screen DC was released above, so its handle is refused although the palette passed is
    // valid.
    EXPECT_EQ(SelectPalette(screen, previous, FALSE), nullptr);

    LOGPALETTE empty{0x300, 0, {}};
    EXPECT_EQ(CreatePalette(&empty), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(DeviceContext, CompatibleBitmapsFollowTheScreensCurrentFormat) {
    HDC screen = GetDC(nullptr);
    HBITMAP desktop = CreateCompatibleBitmap(screen, 3, 3);
    ov::SetDisplayModeState(640, 480, 16);
    // This DC was borrowed before the mode changed, yet the new bitmap has 16 bits: the format is
    // looked up when the bitmap is created, not when the DC is obtained.
    HBITMAP mode = CreateCompatibleBitmap(screen, 3, 3);
    HBITMAP empty = CreateCompatibleBitmap(screen, 0, 5);
    ov::ClearDisplayModeState();
    EXPECT_EQ(BitmapBpp(desktop), 32);
    EXPECT_EQ(BitmapBpp(mode), 16);
    EXPECT_EQ(ov::gdi::BitmapPixels(mode)->masks[0], 0xF800u);
    // A width of zero is no error but gives a one-bit bitmap, whereas a negative width is refused.
    EXPECT_EQ(BitmapBpp(empty), 1);
    EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 5), nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(mode, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBits, nullptr);
    // Three pixels of two bytes each.
    EXPECT_EQ(info.bmWidthBytes, 6);
    EXPECT_EQ(GetObjectA(mode, sizeof info - 1, &info), 0);
    // A null buffer asks for the size needed; a buffer one byte too small, as above, gets 0.
    EXPECT_EQ(GetObjectA(mode, 0, nullptr), int(sizeof info));
    ReleaseDC(nullptr, screen);
    DeleteObject(desktop);
    DeleteObject(mode);
    DeleteObject(empty);
}

TEST(DeviceContext, BlitsConvertBetweenTargetsAndBitmaps) {
    // The surface belongs to the test and the DC only draws on it, so it must live until the DC is
    // deleted.
    auto surface = ov::CreatePixmap(4, 2, 16);
    HDC target = ov::gdi::CreateTargetDC(surface.get());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(ov::gdi::CreateTargetDC(nullptr), nullptr);

    auto picture = ov::CreatePixmap(2, 1, 32);
    ov::WriteRgb(*picture, 0, 0, 0xFF0000);
    ov::WriteRgb(*picture, 1, 0, 0x00FF80);
    // The picture is moved into the bitmap, so from here on its pixels are reached through the
    // handle.
    HBITMAP bitmap = ov::gdi::CreateBitmapObject(std::move(picture), true);
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, bitmap);
    EXPECT_FALSE(StretchBlt(target, 0, 0, 4, 2, memory, 0, 0, 2, 1, 0x00EE0086)) << "only SRCCOPY";
    ASSERT_TRUE(StretchBlt(target, 0, 0, 4, 2, memory, 0, 0, 2, 1, SRCCOPY));
    // Each source pixel becomes a 2 x 2 block, so (1, 1) comes from source pixel 0 and (2, 0) from
    // pixel 1.
    EXPECT_EQ(GetPixel(target, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target, 2, 0), RGB(0, 255, 132));  // 0x80 -> 5 bits -> 0x84
    EXPECT_EQ(GetPixel(target, 4, 0), CLR_INVALID);

    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    // The right and bottom edges are not included: only pixels 1 and 2 of the top row are filled,
    // so 0 and 3 keep their colours.
    RECT r{1, 0, 3, 1};
    EXPECT_EQ(FillRect(target, &r, brush), 1);
    // Filling with the null brush succeeds without painting; pixel (1, 0) is still blue
    // afterwards.
    EXPECT_EQ(FillRect(target, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
    EXPECT_EQ(GetPixel(target, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target, 1, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target, 3, 0), RGB(0, 255, 132));

    // The way back, from 16 to 32 bits: the two blue pixels at columns 1 and 2 replace the whole
    // picture.
    ASSERT_TRUE(BitBlt(memory, 0, 0, 2, 1, target, 1, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(memory, 1, 0), RGB(0, 0, 255));

    HDC empty = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(BitBlt(target, 0, 0, 1, 1, empty, 0, 0, SRCCOPY)) << "no bitmap, no source";
    DeleteDC(empty);
    DeleteObject(brush);
    // The DC goes first, because it still holds the bitmap and would block its deletion.
    DeleteDC(memory);
    DeleteObject(bitmap);
    EXPECT_TRUE(DeleteDC(target));
    EXPECT_EQ(surface->width, 4) << "a target outlives its DC";
}

}  // namespace
