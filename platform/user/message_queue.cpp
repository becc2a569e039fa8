#include <algorithm>
#include <deque>

#include "platform/device/device.h"
#include "platform/kernel/page_blocks.h"
#include "platform/user/screen_frame.h"
#include "platform/user/window_table.h"

namespace ov::user {
namespace {

struct Posted {
    MSG msg;
    // Keyboard input: it goes to the window that takes keys when it is
    // taken from the queue, as on Windows, so that a key typed ahead of a
    // box reaches the box that the key before it opened.
    bool toKeyboardFocus = false;
};

struct Queue {
    std::deque<Posted> posted;
    // Kept as a flag apart from the list, so messages already posted are delivered before the
    // quit, however late they were added.
    bool quitPending = false;
    int quitCode = 0;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    // Both limits zero means no filter, as in the Windows API; otherwise both ends are included.
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

// A filter window also accepts messages for its descendants, found by walking up the parents. A
// message without a window matches only when there is no filter.
bool WindowMatches(HWND hwnd, HWND filter) {
    if (!filter) return true;
    for (HWND at = hwnd; at;) {
        if (at == filter) return true;
        Window* window = FindWindow(at);
        at = window ? window->parent : nullptr;
    }
    return false;
}

// A window whose parent is hidden is not on screen even if its own flag says visible, so every
// ancestor is checked.
bool ShownOnScreen(const Window& window) {
    for (const Window* at = &window; at;) {
        if (!at->visible) return false;
        at = at->parent ? FindWindow(at->parent) : nullptr;
    }
    return true;
}

// The first window, in creation order, that waits for WM_PAINT. Dialogs and
// boxes are drawn by the layer from their description and never need one.
Window* WindowToPaint(HWND filter) {
    for (Window* window : AllWindows()) {
        if (!window->needsPaint || window->layer || window->control) continue;
        if (!ShownOnScreen(*window) || !WindowMatches(window->hwnd, filter)) continue;
        return window;
    }
    return nullptr;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Cut to 32 bits, so the time wraps to zero after about 49.7 days of milliseconds; compare
    // times by subtracting them.
    msg.time = static_cast<DWORD>(Now());
    msg.pt = CursorPosition();
    return msg;
}

// Letter key codes are the capital letters: 'Q' is 81, which becomes 81 - 65 + 97 = 113, 'q',
// without shift. Zero means the key yields no character.
char CharacterOf(UINT vk) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(ShiftDown() ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_ESCAPE:
        return 27;
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return 8;
    default:
        return 0;
    }
}

}  // namespace

void ClearQueue() { TheQueue() = Queue(); }

void RemoveMessagesFor(HWND hwnd) {
    auto& posted = TheQueue().posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [&](const Posted& entry) { return !entry.toKeyboardFocus && entry.msg.hwnd == hwnd; }),
                 posted.end());
}

void PostKeyboardInput(UINT message, WPARAM wParam, LPARAM lParam) {
    TheQueue().posted.push_back(Posted{MakeMessage(nullptr, message, wParam, lParam), true});
}

}  // namespace ov::user

using namespace ov;
using namespace ov::user;

extern "C" {

// Runs the window procedure before returning, so a handler may destroy windows or send further
// messages; callers must look up their Window pointers again afterwards.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->proc) return 0;
    return window->proc(hwnd, message, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    TheQueue().posted.push_back(Posted{MakeMessage(hwnd, message, wParam, lParam)});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    Queue& queue = TheQueue();
    queue.quitPending = true;
    queue.quitCode = exitCode;
}

BOOL GetMessageA(LPMSG msg, HWND filter, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    Queue& queue = TheQueue();
    // The program rests from here on if nothing comes for a while.
    const uint64_t restFrom = Now();
    for (;;) {
        // Posted messages (and the input the device posted) come first.
        for (auto it = queue.posted.begin(); it != queue.posted.end();) {
            if (it->toKeyboardFocus) {
                it->msg.hwnd = KeyboardTarget();
                if (!it->msg.hwnd) {
                    it = queue.posted.erase(it);  // no window takes keys
                    continue;
                }
            }
            if (WindowMatches(it->msg.hwnd, filter) && InRange(it->msg.message, filterMin, filterMax)) {
                *msg = it->msg;
                queue.posted.erase(it);
                return msg->message != WM_QUIT;
            }
            ++it;
        }
        if (queue.quitPending) {
            queue.quitPending = false;
            *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
            return FALSE;
        }
        // Only an empty queue makes WM_PAINT, and only then WM_TIMER.
        if (InRange(WM_PAINT, filterMin, filterMax)) {
            if (Window* window = WindowToPaint(filter)) {
                *msg = MakeMessage(window->hwnd, WM_PAINT, 0, 0);
                return TRUE;
            }
        }
        if (InRange(WM_TIMER, filterMin, filterMax) && TakeDueTimer(Now(), msg)) {
            if (WindowMatches(msg->hwnd, filter)) return TRUE;
        }
        Device* device = GetDeviceOrNull();
        if (!device) {
            // Without a device nothing can ever arrive: end the loop.
            *msg = MakeMessage(nullptr, WM_QUIT, 0, 0);
            return FALSE;
        }
        // Nothing left to do: the program's drawing is done, so the screen
        // is shown now, both eyes in one frame.
        PresentFrame();
        uint64_t due = kNoDeadline;
        if (!NextTimerDue(&due)) due = kNoDeadline;
        due = std::min(due, NextScreenChange());
        // The last pictures' blocks are kept for the next one while keys
        // come in quick succession, and given back once the program rests.
        if (page_blocks::AnyKept()) {
            const uint64_t restEnd = restFrom + page_blocks::kRestMs;
            if (Now() >= restEnd)
                page_blocks::ReleaseKept();
            else
                due = std::min(due, restEnd);
        }
        device->waitForInput(due);
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    char c = CharacterOf(static_cast<UINT>(msg->wParam));
    if (c) {
        // The character is the next message the window receives.
        TheQueue().posted.push_front(
            Posted{MakeMessage(msg->hwnd, WM_CHAR, static_cast<unsigned char>(c), msg->lParam)});
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    // A timer with its own callback goes straight to it and needs no window; one without is sent
    // to its window like any other message.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    LRESULT result = SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // The handler has probably drawn something, so the desktop is marked as changed for the next
    // frame.
    if (msg->message == WM_PAINT) NotifyDesktopChanged();
    return result;
}

// The rectangle is ignored and the whole window is marked. Nothing is painted here; GetMessageA
// makes the WM_PAINT later, so several calls in a row lead to one repaint.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
    if (!hwnd) {
        for (Window* window : AllWindows()) {
            window->needsPaint = true;
            window->needsErase = true;
        }
        NotifyDesktopChanged();
        return TRUE;
    }
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    window->needsPaint = true;
    // The flag is only raised: a call without erase must not cancel an erase requested earlier.
    if (erase) window->needsErase = true;
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    // Paints now instead of waiting for the queue to empty, but only if a repaint is pending.
    // Boxes, dialogs and controls are left out, as in WindowToPaint.
    if (window->needsPaint && window->visible && !window->layer && !window->control) {
        SendMessageA(hwnd, WM_PAINT, 0, 0);
        NotifyDesktopChanged();
    }
    return TRUE;
}

}  // extern "C"
