// The top-level windows as a screen renderer sees them.
#ifndef PLATFORM_USER_WINDOW_LIST_H
#define PLATFORM_USER_WINDOW_LIST_H

#include <string>
#include <vector>

#include "platform/gdi/pixmap.h"
#include "platform/gdi/text.h"
#include "platform/win32.h"

namespace ov::user {

// Frame metrics of the windows the layer draws itself (dialogs, message
// boxes), in pixels.
constexpr int kFrameWidth = 3;
constexpr int kCaptionHeight = 20;

enum class ControlKind { PushButton, DefPushButton, Text, Bitmap };

struct ControlView {
    int id;
    ControlKind kind;
    RECT rect;  // the window's client coordinates: clientOrigin + rect on the desktop
    std::string text;
    DWORD style;
    const Pixmap* bitmap;  // Bitmap controls
    bool focused;
    bool pressed;
    // Text controls: the text as the layer wrapped it into the rect, one line
    // each, drawn LineHeight(font) apart and aligned by SS_LEFT, SS_CENTER or
    // SS_RIGHT in `style`.
    std::vector<std::string> lines;
};

struct WindowView {
    HWND hwnd;
    RECT rect;        // desktop coordinates, frame included
    bool layerDrawn;  // a dialog or box: frame, caption and controls drawn by the layer
    bool active;
    std::string caption;
    const Pixmap* client;  // an application window's backing store (what its paint drew)
    std::vector<ControlView> controls;
    // Layer-drawn windows only: the font of caption and controls, the
    // desktop position of the client area, and the caption's close box in
    // desktop coordinates (empty when the window has none).
    const ov::text::Font* font = nullptr;
    POINT clientOrigin{0, 0};
    RECT closeBox{0, 0, 0, 0};
};

// Visible top-level windows, bottom to top.
std::vector<WindowView> VisibleWindows();

// Marks every window for repainting (a display mode change, the end of
// exclusive mode).
void InvalidateAllWindows();

// The pixels GetDC(window) draws into: a top-level application window's
// backing store; null for other windows.
Pixmap* WindowBackingStore(HWND window);

// Something drew into a window's backing store outside WM_PAINT; the device
// is told the desktop changed.
void WindowContentChanged(HWND window);

// True while the last SetCursor call asked for no pointer.
bool PointerHidden();

}  // namespace ov::user

#endif
