/*
 * Holds the program's single keyboard focus and tells both windows when it moves. The new value is
 * stored before any message goes out, so a handler that calls GetFocus sees it.
 */
#include "platform/user/window_table.h"

namespace ov::user {
namespace {
HWND g_focus = nullptr;
}

void ForgetFocus(HWND hwnd) {
    if (g_focus == hwnd) g_focus = nullptr;
}

}  // namespace ov::user

using namespace ov::user;

extern "C" {

HWND SetFocus(HWND hwnd) {
    HWND previous = g_focus;
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    if (hwnd == previous) return previous;
    if (hwnd) {
        // A control of a dialog or box becomes that window's focus as well.
        Window* window = FindWindow(hwnd);
        if (window->parent) {
            Window* owner = FindWindow(window->parent);
            if (owner && owner->layer) owner->layer->focus = hwnd;
        }
    }
    g_focus = hwnd;
    if (previous && IsWindow(previous)) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may itself have moved the focus; then this window no longer holds
    // it and gets no WM_SETFOCUS.
    if (hwnd && g_focus == hwnd) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    NotifyDesktopChanged();
    return previous;
}

HWND GetFocus(void) { return g_focus; }

}  // extern "C"
