// Behaviour shared by the windows the layer draws itself: message boxes and
// dialogs. Keys reach them through the queue, so a key pressed while a timer
// message waits is handled after it, as on Windows.
#include <algorithm>
#include <vector>

#include "platform/user/window_table.h"

namespace ov::user {
namespace {

// Innermost modal window last. Handles are kept instead of pointers, so an entry whose window was
// destroyed is simply not found by FindWindow.
std::vector<HWND>& ModalStack() {
    static std::vector<HWND> stack;
    return stack;
}

bool IsButton(const Window& window) {
    return window.control &&
           (window.control->kind == ControlKind::PushButton || window.control->kind == ControlKind::DefPushButton);
}

bool Operable(const Window& window) { return window.visible && !(window.style & WS_DISABLED); }

std::vector<Window*> Controls(HWND hwnd) {
    std::vector<Window*> controls;
    for (HWND child : ChildrenOf(hwnd))
        if (Window* window = FindWindow(child)) controls.push_back(window);
    return controls;
}

// Finds only buttons that can be used now; a hidden or disabled one counts as absent.
// LayerPressButton relies on this for all its checks of the button.
Window* ButtonWithId(HWND hwnd, int id) {
    for (Window* control : Controls(hwnd))
        if (IsButton(*control) && control->id == id && Operable(*control)) return control;
    return nullptr;
}

// Tab order: the tab stops of a dialog, the buttons of a box.
std::vector<Window*> FocusOrder(const Window& layer) {
    std::vector<Window*> order;
    for (Window* control : Controls(layer.hwnd)) {
        if (!Operable(*control)) continue;
        bool stop =
            layer.layer->kind == LayerKind::MessageBox ? IsButton(*control) : (control->style & WS_TABSTOP) != 0;
        if (stop) order.push_back(control);
    }
    return order;
}

// Steps through the focus order and wraps at both ends. With three stops, index 2 and step 1 give
// 3 % 3 = 0; index 0 and step -1 give (-1 + 3) % 3 = 2. The second modulo is needed because C++
// keeps the sign of a negative remainder.
void MoveFocus(Window& layer, int step) {
    std::vector<Window*> order = FocusOrder(layer);
    if (order.empty()) return;
    auto at = std::find_if(order.begin(), order.end(), [&](Window* w) { return w->hwnd == layer.layer->focus; });
    // When the focus is not among the stops, the start is chosen so that a forward step lands on
    // the first stop (-1 + 1 = 0) and a backward step on the last.
    int index = at == order.end() ? (step > 0 ? -1 : 0) : static_cast<int>(at - order.begin());
    int count = static_cast<int>(order.size());
    index = ((index + step) % count + count) % count;
    SetFocus(order[index]->hwnd);
}

// Null unless the remembered focus is still a usable button of this very window; the handle may be
// stale or belong to a text control.
Window* FocusedButton(const Window& layer) {
    Window* focus = FindWindow(layer.layer->focus);
    return focus && focus->parent == layer.hwnd && IsButton(*focus) && Operable(*focus) ? focus : nullptr;
}

// The id Enter stands for: the focused button first, then the button marked as default, and IDOK
// when there is neither, even if the dialog has no control with that id.
int DialogDefaultId(const Window& dialog) {
    if (Window* focused = FocusedButton(dialog)) return focused->id;
    for (Window* control : Controls(dialog.hwnd))
        if (control->control && control->control->kind == ControlKind::DefPushButton && Operable(*control))
            return control->id;
    return IDOK;
}

// The command is sent even when no child has the id, with a null control handle. That is how
// Escape and the close box deliver IDCANCEL to a dialog without a Cancel button.
void SendCommand(HWND dialog, int id) {
    HWND control = nullptr;
    for (Window* child : Controls(dialog))
        if (child->id == id) control = child->hwnd;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// A box answers its keys itself, with no program code involved. A mnemonic works only if the box
// has that button: Y does nothing in an OK box.
void BoxKeyDown(Window& box, UINT vk) {
    HWND hwnd = box.hwnd;
    auto press = [&](int id) {
        if (ButtonWithId(hwnd, id)) LayerPressButton(hwnd, id);
    };
    switch (vk) {
    case VK_RETURN:
    case VK_SPACE:
        if (Window* focused = FocusedButton(box)) {
            LayerPressButton(hwnd, focused->id);
        } else {
            std::vector<Window*> order = FocusOrder(box);
            // Enter falls back to the first button when none has the focus; Space needs a focused
            // one.
            if (!order.empty() && vk == VK_RETURN) LayerPressButton(hwnd, order.front()->id);
        }
        return;
    case VK_ESCAPE:
        // Escape means Cancel where there is such a button, and OK in a box that offers only OK. A
        // Yes/No or Abort/Retry/Ignore box ignores it, so the user has to choose.
        if (ButtonWithId(hwnd, IDCANCEL)) {
            press(IDCANCEL);
        } else if ((box.layer->boxType & MB_TYPEMASK) == MB_OK) {
            press(IDOK);
        }
        return;
    case VK_TAB:
        MoveFocus(box, ShiftDown() ? -1 : 1);
        return;
    case VK_LEFT:
    case VK_UP:
        MoveFocus(box, -1);
        return;
    case VK_RIGHT:
    case VK_DOWN:
        MoveFocus(box, 1);
        return;
    // The buttons' mnemonics.
    case 'Y':
        press(IDYES);
        return;
    case 'N':
        press(IDNO);
        return;
    case 'A':
        press(IDABORT);
        return;
    case 'R':
        press(IDRETRY);
        return;
    case 'I':
        press(IDIGNORE);
        return;
    default:
        return;
    }
}

// Unlike a box, a dialog does not end here: each choice becomes a WM_COMMAND, and the dialog
// procedure decides what it means.
void DialogKeyDown(Window& dialog, UINT vk) {
    HWND hwnd = dialog.hwnd;
    switch (vk) {
    case VK_RETURN:
        SendCommand(hwnd, DialogDefaultId(dialog));
        return;
    case VK_SPACE:
        if (Window* focused = FocusedButton(dialog)) SendCommand(hwnd, focused->id);
        return;
    case VK_ESCAPE:
        SendCommand(hwnd, IDCANCEL);
        return;
    case VK_TAB:
        MoveFocus(dialog, ShiftDown() ? -1 : 1);
        return;
    default:
        return;
    }
}

// The answer the close box stands for, matching what Escape does in BoxKeyDown. LayerClose treats
// 0 as no answer and leaves the box open.
INT_PTR BoxCloseResult(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    default:
        return 0;  // the close box does nothing
    }
}

}  // namespace

// Looks from the innermost outwards and skips windows that have already ended: they stay on the
// stack until their loop returns, but must not receive input any more.
HWND TopModalWindow() {
    auto& stack = ModalStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        Window* window = FindWindow(*it);
        if (window && window->layer && window->layer->modal && !window->layer->modal->ended) return *it;
    }
    return nullptr;
}

void ClearModalStack() { ModalStack().clear(); }

void PushModal(HWND hwnd) { ModalStack().push_back(hwnd); }

void PopModal(HWND hwnd) {
    auto& stack = ModalStack();
    auto found = std::find(stack.rbegin(), stack.rend(), hwnd);
    // base() of a reverse iterator points one element past the one it refers to, so it is advanced
    // first. The last matching entry is the one erased.
    if (found != stack.rend()) stack.erase(std::next(found).base());
}

void LayerKeyDown(HWND hwnd, UINT vk) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->layer) return;
    if (window->layer->kind == LayerKind::MessageBox) {
        BoxKeyDown(*window, vk);
    } else {
        DialogKeyDown(*window, vk);
    }
}

// Shared by clicks and keys. A box ends with the button's id as its result, while a dialog only
// gets the command.
void LayerPressButton(HWND hwnd, int id) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->layer || !ButtonWithId(hwnd, id)) return;
    if (window->layer->kind == LayerKind::MessageBox) {
        EndModal(hwnd, id);
    } else {
        SendCommand(hwnd, id);
    }
}

void LayerClose(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->layer) return;
    if (window->layer->kind == LayerKind::MessageBox) {
        INT_PTR result = BoxCloseResult(window->layer->boxType);
        if (result) EndModal(hwnd, result);
    } else {
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
    }
}

// Only the first result counts; later calls find ended set and return. The window is hidden but
// not destroyed, and RunModalLoop notices the flag once the current message has been handled.
void EndModal(HWND hwnd, INT_PTR result) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->layer || !window->layer->modal || window->layer->modal->ended) return;
    // Set before the hide, so TopModalWindow already passes over this window while ShowWindow
    // runs.
    window->layer->modal->ended = true;
    window->layer->modal->result = result;
    ShowWindow(hwnd, SW_HIDE);
}

// Runs messages for the whole program, not just this window, until the state is marked ended. The
// state is the caller's and must outlive the loop; it is read directly because the window may be
// destroyed by a handler. Loops nest: an outer one goes on only after the inner one returns.
INT_PTR RunModalLoop(HWND hwnd, ModalState* state) {
    PushModal(hwnd);
    while (!state->ended) {
        MSG msg;
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            // The program is quitting: the box gives way and the quit goes on
            // to the program's own loop.
            Window* window = FindWindow(hwnd);
            INT_PTR result = window && window->layer ? window->layer->ownerGoneResult : IDCANCEL;
            // GetMessageA has consumed the quit, so it is posted again with the same exit code.
            // Each enclosing modal loop then ends the same way until the program's own loop gets
            // it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            if (!state->ended) {
                state->ended = true;
                state->result = result;
            }
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    PopModal(hwnd);
    return state->result;
}

// Window procedure of boxes and dialogs alike. Keys, button presses and the close box are dealt
// with first, so a dialog procedure never sees those raw messages; what remains goes to the
// default handling for a box and to the program's procedure for a dialog.
LRESULT CALLBACK LayerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->layer) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CREATE:
        return 0;
    case WM_KEYDOWN:
        LayerKeyDown(hwnd, static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
    case WM_KEYUP:
        return 0;
    case kMsgPressButton:
        LayerPressButton(hwnd, static_cast<int>(wParam));
        return 0;
    case kMsgCloseBox:
        LayerClose(hwnd);
        return 0;
    default:
        break;
    }
    if (window->layer->kind == LayerKind::MessageBox) {
        if (message == WM_CLOSE) {
            LayerClose(hwnd);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    DLGPROC proc = window->layer->dialogProc;
    INT_PTR handled = proc ? proc(hwnd, message, wParam, lParam) : FALSE;
    // Returned even when it is FALSE, since the answer tells the sender about the initial focus;
    // it must not fall through to the default handling.
    if (message == WM_INITDIALOG) return handled;
    if (handled) return handled;
    switch (message) {
    case WM_CLOSE:
        // A dialog is closed by its procedure's answer to IDCANCEL.
        SendCommand(hwnd, IDCANCEL);
        return 0;
    case WM_COMMAND:
    case WM_PAINT:
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace ov::user
