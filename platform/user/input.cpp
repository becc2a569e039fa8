/*
 * Turns key, mouse, close and quit requests into window messages, and stereo commands into changed
 * settings. An open modal window comes first for keys and mouse buttons; otherwise a click goes to
 * the topmost window under the point. Points arrive in desktop coordinates and are posted relative
 * to the target's client area. A press on a modal window's button or close box is kept in
 * file-level state until the release, which posts the action only if it lands on the same control.
 */
#include "platform/device/input.h"

#include <algorithm>

#include "platform/stereo/output_resolution.h"
#include "platform/user/screen_frame.h"
#include "platform/user/window_table.h"

namespace ov::user {
namespace {

POINT g_cursor{0, 0};
bool g_shift = false;
// The button (or close box) a mouse press went down on, until it comes up.
HWND g_pressedIn = nullptr;
// The id is kept rather than a pointer, and the control is looked up again when needed, since it
// may be destroyed between press and release.
int g_pressedId = 0;
bool g_pressedClose = false;

// The right and bottom edges are outside, so rectangles that touch never both claim a point: 0 to
// 10 holds 9 but not 10.
bool Contains(const RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Visible top-level windows, topmost first.
std::vector<Window*> TopLevelsFromTop() {
    std::vector<Window*> windows = StackedWindows();
    std::reverse(windows.begin(), windows.end());
    return windows;
}

HWND WindowAt(int x, int y) {
    for (Window* window : TopLevelsFromTop())
        if (Contains(DesktopRect(*window), x, y)) return window->hwnd;
    return nullptr;
}

// The window that takes keys when no box is open: the focus, else the
// topmost application window.
HWND KeyTarget() {
    HWND focus = GetFocus();
    if (focus && IsWindow(focus)) return focus;
    for (Window* window : TopLevelsFromTop())
        if (!window->layer) return window->hwnd;
    return nullptr;
}

// Bit 0 is a repeat count of 1, bit 30 says the key was down before, bit 31 that it is coming up:
// 0x00000001 for a first press, 0x40000001 for a repeat, 0xC0000001 for a release.
LPARAM KeyData(bool up, bool repeat) {
    LPARAM data = 1;
    if (up || repeat) data |= LPARAM(1) << 30;
    if (up) data |= LPARAM(1) << 31;
    return static_cast<LPARAM>(static_cast<uint32_t>(data));
}

Window* ButtonAt(HWND layer, int x, int y) {
    for (HWND child : ChildrenOf(layer)) {
        Window* control = FindWindow(child);
        if (!control || !control->control || !control->visible || (control->style & WS_DISABLED)) continue;
        if (control->control->kind != ControlKind::PushButton && control->control->kind != ControlKind::DefPushButton)
            continue;
        if (Contains(DesktopRect(*control), x, y)) return control;
    }
    return nullptr;
}

void ReleasePressed() {
    if (Window* control = FindWindow(g_pressedIn ? GetDlgItem(g_pressedIn, g_pressedId) : nullptr))
        control->control->pressed = false;
    g_pressedIn = nullptr;
    g_pressedId = 0;
    g_pressedClose = false;
}

}  // namespace

POINT CursorPosition() { return g_cursor; }

HWND KeyboardTarget() {
    if (HWND modal = TopModalWindow()) return modal;
    return KeyTarget();
}
bool ShiftDown() { return g_shift; }

}  // namespace ov::user

namespace ov::input {

using namespace ov::user;

HWND ActiveWindow() {
    if (HWND modal = TopModalWindow()) return modal;
    HWND target = KeyTarget();
    return target ? TopLevelOf(target) : nullptr;
}

void KeyDown(UINT vk, bool repeat) {
    if (vk == VK_SHIFT) g_shift = true;
    PostKeyboardInput(WM_KEYDOWN, vk, KeyData(false, repeat));
}

void KeyUp(UINT vk) {
    if (vk == VK_SHIFT) g_shift = false;
    PostKeyboardInput(WM_KEYUP, vk, KeyData(true, false));
}

void PressKey(UINT vk) {
    KeyDown(vk);
    KeyUp(vk);
}

// Makes the same tests as a mouse click, except for position. True means the press was queued, not
// that the dialog has handled it.
bool ClickControl(int id) {
    HWND modal = TopModalWindow();
    if (!modal) return false;
    Window* control = FindWindow(GetDlgItem(modal, id));
    if (!control || !control->control || !control->visible || (control->style & WS_DISABLED)) return false;
    if (control->control->kind != ControlKind::PushButton && control->control->kind != ControlKind::DefPushButton)
        return false;
    return PostMessageA(modal, kMsgPressButton, static_cast<WPARAM>(id), 0) != FALSE;
}

void CloseActiveWindow() {
    if (HWND modal = TopModalWindow()) {
        PostMessageA(modal, kMsgCloseBox, 0, 0);
        return;
    }
    if (HWND active = ActiveWindow()) PostMessageA(active, WM_CLOSE, 0, 0);
}

void MouseMove(int x, int y) {
    g_cursor = POINT{x, y};
    HWND target = WindowAt(x, y);
    if (!target) return;
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // WM_SETCURSOR was sent, so its handler has already run and may have destroyed the window;
    // hence the second lookup.
    Window* window = FindWindow(target);
    if (!window) return;
    RECT client = ClientRectOnDesktop(*window);
    // Above or left of the client area the result is negative: 90 - 100 = -10 travels as 0xFFF6 in
    // 16 bits and must be read back as signed.
    PostMessageA(target, WM_MOUSEMOVE, 0, MAKELPARAM(x - client.left, y - client.top));
}

void MouseButton(int x, int y, bool down) {
    g_cursor = POINT{x, y};
    if (HWND modal = TopModalWindow()) {
        // Everything below a modal window is disabled.
        Window* box = FindWindow(modal);
        if (down) {
            // Clears a press whose release never arrived, so that no earlier button stays marked
            // as pressed.
            ReleasePressed();
            if (Window* button = ButtonAt(modal, x, y)) {
                g_pressedIn = modal;
                g_pressedId = button->id;
                button->control->pressed = true;
                // A pressed button takes the focus, and with it the
                // default button's border.
                SetFocus(button->hwnd);
                NotifyDesktopChanged();
            } else if (box && Contains(CloseBoxOnDesktop(*box), x, y)) {
                g_pressedIn = modal;
                g_pressedClose = true;
            }
            return;
        }
        // A release counts only in the box that took the press; if another modal window has opened
        // since, nothing is posted.
        if (g_pressedIn == modal) {
            if (g_pressedClose) {
                if (box && Contains(CloseBoxOnDesktop(*box), x, y)) PostMessageA(modal, kMsgCloseBox, 0, 0);
            } else {
                Window* button = ButtonAt(modal, x, y);
                if (button && button->id == g_pressedId)
                    PostMessageA(modal, kMsgPressButton, static_cast<WPARAM>(g_pressedId), 0);
            }
        }
        // Comes after the tests above, which need the id and the close flag that this clears.
        ReleasePressed();
        NotifyDesktopChanged();
        return;
    }
    // The release goes to whichever window is under it then, not to the one that got the press.
    HWND target = WindowAt(x, y);
    Window* window = FindWindow(target);
    if (!window) return;
    RECT client = ClientRectOnDesktop(*window);
    PostMessageA(target, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? 1 : 0,
                 MAKELPARAM(x - client.left, y - client.top));
}

// Hidden windows are told too, unlike in RequestQuit.
void ActivateApp(bool active) {
    for (Window* window : AllWindows())
        if (!window->parent && !window->layer) PostMessageA(window->hwnd, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

namespace {

void StereoSettingChanged(const std::string& label) {
    // As long as a stereo driver names its settings.
    constexpr uint64_t kLabelMs = 2000;
    ScreenChanged();
    ShowLabel(label, kLabelMs);
}

}  // namespace

void StepStereoMode(const std::function<stereo::Mode(stereo::Mode current)>& next) {
    const stereo::Mode mode = next(stereo::CurrentMode());
    stereo::SetCurrentMode(mode);
    StereoSettingChanged(stereo::ModeName(mode));
}

void RecallStereoSettings(const stereo::Settings& settings) { stereo::SetSettings(settings); }

void ExchangeEyes() {
    stereo::SetEyesSwapped(!stereo::EyesSwapped());
    StereoSettingChanged(stereo::EyesSwapped() ? "eyes swapped" : "eyes not swapped");
}

void ShiftDepth(int presses) {
    // Zero presses reset the shift; others add to it: from +2, -3 presses give -1, labelled
    // "(together)". The label's minus comes from to_string, its plus is added by hand.
    const int shift = presses == 0 ? 0 : stereo::DepthShift() + presses;
    stereo::SetDepthShift(shift);
    StereoSettingChanged(shift == 0 ? std::string("depth shift: none")
                                    : "depth shift: " + std::string(shift > 0 ? "+" : "") + std::to_string(shift) +
                                          (shift > 0 ? " (apart)" : " (together)"));
}

void SwitchResolution() {
    // The state before the switch, so the label below names the other one.
    const bool native = stereo::CurrentResolution() == stereo::Resolution::Native;
    stereo::SetCurrentResolution(native ? stereo::Resolution::Mode : stereo::Resolution::Native);
    StereoSettingChanged(native ? "resolution of the display mode" : "native resolution");
}

void RequestQuit() {
    bool asked = false;
    for (Window* window : AllWindows()) {
        if (window->parent || window->layer || !window->visible) continue;
        // Posted, not sent: no handler runs, and so none can destroy a window, while the loop
        // walks the pointers.
        PostMessageA(window->hwnd, WM_CLOSE, 0, 0);
        asked = true;
    }
    // With no visible application window there is none to ask, so the quit message is posted
    // directly.
    if (!asked) PostQuitMessage(0);
}

}  // namespace ov::input
