#include "platform/gdi/gdi_internal.h"
#include "platform/user/window_table.h"

using namespace ov;
using namespace ov::user;

namespace {

uint32_t ToRgb(COLORREF color) {
    return uint32_t(GetRValue(color)) << 16 | uint32_t(GetGValue(color)) << 8 | GetBValue(color);
}

LRESULT EraseBackground(HWND hwnd, HDC dc) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->cls->background) return 0;
    COLORREF color;
    if (!gdi::BrushColor(window->cls->background, &color)) return 0;
    // Black over a backing store still as made writes nothing, as long as
    // nothing has drawn through this DC before: a full-screen window that
    // lies beneath the stereo output then costs no pass over its pixels.
    const bool blank = window->backingBlank && (!dc || gdi::DcPixelsTaken(dc) == 0);
    Pixmap* target = dc ? gdi::DcPixels(dc) : nullptr;
    if (!target) target = window->backing.get();
    if (!target) return 0;
    const uint32_t rgb = ToRgb(color);
    if (blank && rgb == 0 && target == window->backing.get()) {
        window->blankErased = true;
        return 1;
    }
    FillPixmap(*target, RECT{0, 0, target->width, target->height}, rgb);
    return 1;
}

void Paint(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window) return;
    if (window->needsErase) {
        window->needsErase = false;
        HDC dc = window->backing ? gdi::CreateTargetDC(window->backing.get()) : nullptr;
        window->blankErased = false;
        SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        // Still blank where nothing but the blank erase itself took the
        // DC's pixels: the procedure drew nothing.
        const int taken = dc ? gdi::DcPixelsTaken(dc) : 0;
        if (dc) DeleteDC(dc);
        window = FindWindow(hwnd);
        if (!window) return;
        if (taken > (window->blankErased ? 1 : 0)) window->backingBlank = false;
    }
    window->needsPaint = false;
}

}  // namespace

extern "C" LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETCURSOR: {
        Window* window = FindWindow(hwnd);
        if (!window) return FALSE;
        if (LOWORD(lParam) == HTCLIENT) {
            // A class without a cursor leaves the pointer to its window.
            if (window->cls->cursor) SetCursor(window->cls->cursor);
        } else {
            SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        }
        return TRUE;
    }
    default:
        return 0;
    }
}
