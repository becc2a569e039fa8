// The top-level windows as a screen renderer sees them.
#ifndef PLATFORM_USER_WINDOW_LIST_H
#define PLATFORM_USER_WINDOW_LIST_H

#include <string>
#include <vector>

#include "platform/gdi/pixmap.h"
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
    RECT rect;  // window coordinates
    std::string text;
    DWORD style;
    const Pixmap* bitmap;  // Bitmap controls
    bool focused;
    bool pressed;
};

struct WindowView {
    HWND hwnd;
    RECT rect;  // desktop coordinates, frame included
    bool layerDrawn;  // a dialog or box: frame, caption and controls drawn by the layer
    bool active;
    std::string caption;
    const Pixmap* client;  // an application window's backing store (what its paint drew)
    std::vector<ControlView> controls;
};

// Visible top-level windows, bottom to top.
std::vector<WindowView> VisibleWindows();

// Marks every window for repainting (a display mode change, the end of
// exclusive mode).
void InvalidateAllWindows();

}  // namespace ov::user

#endif
