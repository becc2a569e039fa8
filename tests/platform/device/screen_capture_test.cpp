/*
 * Checks screen pictures along two paths. The first creates a window through the Win32 calls,
 * draws into its backing store, and sends it through BuildFrame and CaptureScreen into a PNG that
 * is read back. The second fills in a WindowView by hand and lets DrawWindow paint it into a
 * pixmap, with no window created. Expected pixels follow from the rectangles, whose right and
 * bottom edges are exclusive. The fixture's 640x400 device sets the size of the captured desktop.
 */
#include <gtest/gtest.h>

#include "platform/device/headless/headless_device.h"
#include "platform/device/frame_render.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/text.h"
#include "platform/user/screen_frame.h"
#include "platform/user/window_list.h"
#include "platform/user/window_paint.h"
#include "platform/win32.h"
#include "support/image.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class ScreenCapture : public ::testing::Test {
protected:
    // The device is a fixture member, so it stays alive until after TearDown has uninstalled it.
    void SetUp() override { SetDeviceForTesting(&device_); }
    void TearDown() override { SetDeviceForTesting(nullptr); }

    HeadlessDevice device_{640, 400};
    ovtest::TempDir dir_;
};

TEST_F(ScreenCapture, ShowsTheDesktopWithTheProgramsWindow) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "CaptureTestWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // A popup style without a border makes the client area the whole window: columns 100 to 299
    // and rows 50 to 169.
    HWND hwnd = CreateWindowExA(0, "CaptureTestWindow", "capture", WS_POPUP, 100, 50, 200, 120, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    // The background has to be painted before the drawing below, since a later erase would cover
    // it.
    UpdateWindow(hwnd);
    // Drawn straight into the backing store, as the window's paint would.
    Pixmap* backing = user::WindowBackingStore(hwnd);
    ASSERT_NE(backing, nullptr);
    HDC dc = gdi::CreateTargetDC(backing);
    ASSERT_NE(dc, nullptr);
    // Window coordinates: with the window at (100, 50) the box covers screen columns 110 to 159
    // and rows 60 to 89, so (160, 90) is background again.
    RECT red{10, 10, 60, 40};
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &red, brush);
    // FillRect takes the brush as an argument and never selects it into the DC, so it can be
    // deleted at once.
    DeleteObject(brush);
    SetTextColor(dc, RGB(0, 255, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 20, 70, "Hi", 2);
    DeleteDC(dc);

    const std::string path = dir_.file("screen.png");
    std::string error;
    // The frame is a temporary that lives until the end of the full expression, so the raw pointer
    // stays valid throughout the capture.
    ASSERT_TRUE(CaptureScreen(user::BuildFrame().get(), path, &error)) << error;
    ovtest::Image image;
    ASSERT_TRUE(ovtest::ReadPng(path, &image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    EXPECT_EQ(image.at(0, 0), screen::kDesktopColor);
    EXPECT_EQ(image.at(99, 50), screen::kDesktopColor);
    EXPECT_EQ(image.at(100, 50), 0x000000u);  // the window's background
    EXPECT_EQ(image.at(299, 169), 0x000000u);
    EXPECT_EQ(image.at(300, 169), screen::kDesktopColor);
    EXPECT_EQ(image.at(299, 170), screen::kDesktopColor);
    EXPECT_EQ(image.at(110, 60), 0xFF0000u);  // the red box at its window position
    EXPECT_EQ(image.at(159, 89), 0xFF0000u);
    EXPECT_EQ(image.at(160, 90), 0x000000u);
    // The text's full-coverage pixels are exactly green, below and right of (120, 120).
    int green = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == 0x00FF00u) {
                ++green;
                // The text was placed at (20, 70) in the window, which is 100 + 20 and 50 + 70 on
                // the screen.
                EXPECT_GE(x, 120);
                EXPECT_GE(y, 120);
                EXPECT_LT(x, 120 + text::TextWidth(nullptr, "Hi"));
                EXPECT_LT(y, 120 + text::LineHeight(nullptr));
            }
    EXPECT_GT(green, 10);
    DestroyWindow(hwnd);

    // The frame has to be built anew, and the capture overwrites the earlier file at the same
    // path.
    ASSERT_TRUE(CaptureScreen(user::BuildFrame().get(), path, &error)) << error;
    ASSERT_TRUE(ovtest::ReadPng(path, &image));
    EXPECT_EQ(image.at(110, 60), screen::kDesktopColor) << "the destroyed window is gone";
}

TEST_F(ScreenCapture, DrawsALayerBoxWithCaptionButtonsAndText) {
    // The bitmap control below keeps only a raw pointer to this pixmap, so it must live until the
    // drawing is done.
    auto logo = CreatePixmap(8, 6, 32);
    FillPixmap(*logo, RECT{0, 0, 8, 6}, 0x12AB34);
    user::WindowView box{};
    box.rect = RECT{20, 10, 220, 130};
    box.layerDrawn = true;
    box.active = true;
    box.caption = "Caption";
    // The client area starts inside the frame and below the caption. The controls' rectangles are
    // relative to this point, not to the box.
    box.clientOrigin = POINT{20 + user::kFrameWidth, 10 + user::kFrameWidth + user::kCaptionHeight};
    box.closeBox = RECT{196, 15, 214, 29};
    box.controls.push_back(
        {1, user::ControlKind::DefPushButton, RECT{10, 60, 80, 84}, "OK", BS_DEFPUSHBUTTON, nullptr, true, false, {}});
    box.controls.push_back(
        {2, user::ControlKind::PushButton, RECT{100, 60, 170, 84}, "Cancel", BS_PUSHBUTTON, nullptr, false, false, {}});
    // One line high, two lines of text: the second goes on below.
    box.controls.push_back(
        {-1, user::ControlKind::Text, RECT{30, 5, 190, 13}, "one two", SS_LEFT, nullptr, false, false, {"one", "two"}});
    box.controls.push_back(
        {-1, user::ControlKind::Bitmap, RECT{5, 5, 15, 13}, "", SS_BITMAP | SS_SUNKEN, logo.get(), false, false, {}});

    auto out = CreatePixmap(240, 150, 32);
    // A paper colour that differs from the colours checked inside the box, so untouched pixels can
    // be recognised.
    FillPixmap(*out, RECT{0, 0, 240, 150}, 0x3A6EA5);
    user::DrawWindow(*out, box, box.rect.left, box.rect.top);

    // The column just left of the box, which starts at 20, must keep the paper colour.
    EXPECT_EQ(ReadRgb(*out, 19, 10), 0x3A6EA5u);
    EXPECT_EQ(ReadRgb(*out, 219, 129), 0x000000u);  // the frame's dark outer edge
    EXPECT_EQ(ReadRgb(*out, 25, 15), 0x000080u);    // the active caption
    // Caption text in white on the caption bar.
    int white = 0;
    for (int y = 13; y < 13 + user::kCaptionHeight; ++y)
        for (int x = 23; x < 190; ++x) white += ReadRgb(*out, x, y) == 0xFFFFFF;
    EXPECT_GT(white, 10);
    // Client coordinates: the bitmap at clientOrigin + (6, 6) inside its sunken edge.
    const int cx = box.clientOrigin.x, cy = box.clientOrigin.y;
    // The control starts at (5, 5) and its sunken edge takes one pixel. The 8x6 bitmap then covers
    // columns 6 to 13 and rows 6 to 11, so (13, 11) is its last pixel.
    EXPECT_EQ(ReadRgb(*out, cx + 5, cy + 5), 0x808080u);
    EXPECT_EQ(ReadRgb(*out, cx + 6, cy + 6), 0x12AB34u);
    EXPECT_EQ(ReadRgb(*out, cx + 13, cy + 11), 0x12AB34u);
    // The default button's extra dark frame; the other button starts light.
    EXPECT_EQ(ReadRgb(*out, cx + 10, cy + 60), 0x000000u);
    EXPECT_EQ(ReadRgb(*out, cx + 100, cy + 60), 0xFFFFFFu);
    // A point past the button's light edge, where its plain face shows.
    EXPECT_EQ(ReadRgb(*out, cx + 135, cy + 62), 0xC0C0C0u);
    // Both lines of the text control are drawn, one below the other.
    const int lineHeight = text::LineHeight(text::FindFont("MS Sans Serif", 8));
    // Counts the pure black pixels in a strip one text line high, across the text control's width.
    // The lowest strip used, the third, must end above the buttons at 60, or their black would
    // count too: with a line height of 18 it ends at 5 + 3 * 18 = 59.
    auto inkIn = [&](int top) {
        int ink = 0;
        for (int y = cy + top; y < cy + top + lineHeight; ++y)
            for (int x = cx + 30; x < cx + 190; ++x) ink += ReadRgb(*out, x, y) == 0x000000;
        return ink;
    };
    EXPECT_GT(inkIn(5), 5);
    EXPECT_GT(inkIn(5 + lineHeight), 5);
    // The control holds two lines, so a third strip must stay without ink.
    EXPECT_EQ(inkIn(5 + 2 * lineHeight), 0);
}

}  // namespace
}  // namespace ov
