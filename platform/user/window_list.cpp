/*
 * Turns the window table into the flat, ordered list of views that a frame is painted from.
 * StackedWindows picks and sorts the visible top-level windows, and VisibleWindows copies each
 * one's geometry, caption and controls into a WindowView. The remaining functions work on the same
 * table records: they mark windows for repainting, hand out a window's backing store and report
 * drawing done in it.
 */
#include "platform/user/window_list.h"

#include <algorithm>

#include "platform/gdi/gdi_internal.h"
#include "platform/device/input.h"
#include "platform/user/window_table.h"

namespace ov::user {
namespace {

// Stacking: ordinary windows, then topmost ones, then the layer's modal
// windows, each group in the order the windows were made.
int Band(const Window& window) {
    if (window.layer) return 2;
    return (window.exStyle & WS_EX_TOPMOST) ? 1 : 0;
}

}  // namespace

std::vector<Window*> StackedWindows() {
    std::vector<Window*> shown;
    for (Window* window : AllWindows())
        if (!window->parent && window->visible) shown.push_back(window);
    // The sort must be stable, since AllWindows delivers creation order and Band alone decides the
    // rest. Made in the order topmost A, ordinary B, dialog C, ordinary D, the windows come out as
    // B, D, A, C.
    std::stable_sort(shown.begin(), shown.end(), [](Window* a, Window* b) { return Band(*a) < Band(*b); });
    return shown;
}

std::vector<WindowView> VisibleWindows() {
    HWND active = input::ActiveWindow();
    std::vector<WindowView> views;
    for (Window* window : StackedWindows()) {
        WindowView view;
        view.hwnd = window->hwnd;
        view.rect = DesktopRect(*window);
        view.layerDrawn = window->layer != nullptr;
        view.active = window->hwnd == active;
        view.caption = window->title;
        // Borrowed, like the controls' bitmaps below: the pixels belong to the window, and a
        // resize replaces its store. Use a view before windows change again.
        view.client = window->backing.get();
        RECT client = ClientRectOnDesktop(*window);
        view.clientOrigin = POINT{client.left, client.top};
        view.closeBox = CloseBoxOnDesktop(*window);
        if (window->layer) {
            view.font = window->layer->font;
            for (HWND child : ChildrenOf(window->hwnd)) {
                Window* control = FindWindow(child);
                if (!control || !control->control || !control->visible) continue;
                ControlView item;
                item.id = control->id;
                item.kind = control->control->kind;
                item.rect = control->rect;
                item.text = control->control->text;
                item.style = control->style;
                item.bitmap = control->control->bitmap ? gdi::BitmapPixels(control->control->bitmap) : nullptr;
                item.focused = window->layer->focus == child;
                item.pressed = control->control->pressed;
                item.lines = control->control->lines;
                view.controls.push_back(std::move(item));
            }
            // The default button is the focused push button, where one has
            // the focus: the thick border shows what Enter presses.
            auto isButton = [](const ControlView& c) {
                return c.kind == ControlKind::PushButton || c.kind == ControlKind::DefPushButton;
            };
            const bool buttonFocused = std::any_of(view.controls.begin(), view.controls.end(),
                                                   [&](const ControlView& c) { return c.focused && isButton(c); });
            // With OK as the default button and the focus on Cancel, Cancel becomes DefPushButton
            // and OK a plain PushButton. Only the view's copies change, so OK is the default again
            // once no button has the focus.
            if (buttonFocused)
                for (ControlView& c : view.controls)
                    if (isButton(c)) c.kind = c.focused ? ControlKind::DefPushButton : ControlKind::PushButton;
        }
        views.push_back(std::move(view));
    }
    return views;
}

void InvalidateAllWindows() {
    for (Window* window : AllWindows()) {
        window->needsPaint = true;
        window->needsErase = true;
    }
    NotifyDesktopChanged();
}

Pixmap* WindowBackingStore(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window) return nullptr;
    // The caller may draw into the store from now on, so it can no longer be taken for blank.
    window->backingBlank = false;
    return window->backing.get();
}

void WindowContentChanged(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    // Drawing in a hidden window asks for no new frame; ShowWindow reports the change when the
    // window appears.
    if (window && window->visible) NotifyDesktopChanged();
}

}  // namespace ov::user
