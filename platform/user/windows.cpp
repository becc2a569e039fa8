/*
 * Keeps the table that owns every window record and carries windows through creation, showing,
 * moving and destruction. CreateWindowFrom enters a record and then sends the creation messages;
 * DestroyWindow sends the closing ones and has Forget remove the record last. The geometry
 * functions derive desktop and client rectangles from the stored rect, styles and parent chain.
 * Window procedures run in the middle of these steps and may destroy windows, so code that goes on
 * after a message looks the handle up again instead of trusting an earlier pointer.
 */
#include <algorithm>
#include <map>
#include <memory>

#include "platform/device/device.h"
#include "platform/device/screen_mode.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/trace/trace.h"
#include "platform/user/screen_frame.h"
#include "platform/user/window_table.h"

namespace ov::user {
namespace {

struct Table {
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    // Handles are never reused, so a stale handle stays invalid.
    uintptr_t nextHandle = 0x10010;
    unsigned long long nextSerial = 1;
};

Table& Windows() {
    static Table table;
    return table;
}

void TraceDestroyed(const Window& window) {
    if (window.traced) TraceEvent("window-destroyed").Str("class", window.cls->name);
}

}  // namespace

// The table keeps ownership: the pointer is good until Forget removes the record, which can happen
// during any message sent to a window procedure.
Window* FindWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& windows = Windows().windows;
    auto found = windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return found == windows.end() ? nullptr : found->second.get();
}

// The map is sorted by handle and handles only grow, so this is creation order. The list is a
// snapshot; its pointers do not keep the windows alive.
std::vector<Window*> AllWindows() {
    std::vector<Window*> all;
    for (auto& entry : Windows().windows) all.push_back(entry.second.get());
    return all;
}

// Returns a copy, which lets DestroyWindow walk the children while Forget takes entries out of a
// parent's own list.
std::vector<HWND> ChildrenOf(HWND parent) {
    Window* window = FindWindow(parent);
    return window ? window->children : std::vector<HWND>();
}

// Climbs until a window has no parent, or its parent is no longer in the table. A top-level window
// yields itself, an unknown handle null.
HWND TopLevelOf(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    while (window && window->parent) {
        Window* parent = FindWindow(window->parent);
        if (!parent) break;
        window = parent;
    }
    return window ? window->hwnd : nullptr;
}

int FrameWidthFor(DWORD style, DWORD exStyle, bool dialog) {
    // DS_MODALFRAME is a class style bit: it means a frame only on a dialog.
    bool framed =
        (style & (WS_BORDER | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME) || (dialog && (style & DS_MODALFRAME));
    return framed ? kFrameWidth : 0;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set. WS_BORDER alone
// gives a frame but no caption.
int CaptionHeightFor(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0; }

int FrameWidth(const Window& window) {
    if (window.parent) return 0;
    return FrameWidthFor(window.style, window.exStyle, window.layer && window.layer->kind == LayerKind::Dialog);
}

int CaptionHeight(const Window& window) { return window.parent ? 0 : CaptionHeightFor(window.style); }

// Works with ClientRectOnDesktop in mutual recursion, one step up the parent chain each time,
// ending at a window without a parent. For a top-level window at (100, 50) with frame 3 and
// caption 20, the client area starts at (103, 73), so a child at (10, 10) lies at (113, 83).
RECT DesktopRect(const Window& window) {
    RECT rect = window.rect;
    if (window.parent) {
        if (Window* parent = FindWindow(window.parent)) {
            RECT client = ClientRectOnDesktop(*parent);
            OffsetRectBy(&rect, client.left, client.top);
        }
    }
    return rect;
}

RECT ClientRectOnDesktop(const Window& window) {
    RECT rect = DesktopRect(window);
    int frame = FrameWidth(window);
    rect.left += frame;
    rect.right -= frame;
    rect.top += frame + CaptionHeight(window);
    rect.bottom -= frame;
    // A window smaller than its frame gets an empty client area, not a negative one: at width 4
    // and frame 3 the edges would be 3 and 1, and right is set to 3.
    if (rect.right < rect.left) rect.right = rect.left;
    if (rect.bottom < rect.top) rect.bottom = rect.top;
    return rect;
}

RECT CloseBoxOnDesktop(const Window& window) {
    RECT none{0, 0, 0, 0};
    if (!CaptionHeight(window) || !(window.style & WS_SYSMENU)) return none;
    if (window.layer && window.layer->kind == LayerKind::MessageBox) {
        UINT type = window.layer->boxType & MB_TYPEMASK;
        // A box without a way to cancel has no working close box.
        if (type == MB_YESNO || type == MB_ABORTRETRYIGNORE) return none;
    }
    RECT rect = DesktopRect(window);
    int frame = FrameWidth(window);
    // The box is 16 pixels square, 2 pixels in from the frame. With the window's right edge at
    // 300, its top at 50 and frame 3, it spans 279 to 295 across and 55 to 71 down.
    int size = kCaptionHeight - 4;
    RECT box;
    box.right = rect.right - frame - 2;
    box.left = box.right - size;
    box.top = rect.top + frame + 2;
    box.bottom = box.top + size;
    return box;
}

void OffsetRectBy(RECT* rect, int dx, int dy) {
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

void ResetUserStateForTesting() {
    std::vector<HWND> topLevel;
    for (Window* window : AllWindows())
        if (!window->parent) topLevel.push_back(window->hwnd);
    // Handles were gathered first because each call removes records. One that already went with
    // its owner is simply not found.
    for (HWND hwnd : topLevel) DestroyWindow(hwnd);
    ClearTimers();
    ClearQueue();
    ClearModalStack();
    SetFocus(nullptr);
}

void NotifyDesktopChanged() { ScreenChanged(); }

namespace {

// Only a top-level application window with a non-empty client area has a store; for others the
// result is null. It reads rect, styles, parent, layer and control, so these must be set before
// the call.
std::unique_ptr<Pixmap> MakeBackingStore(const Window& window) {
    if (window.parent || window.layer || window.control) return nullptr;
    RECT client = ClientRectOnDesktop(window);
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return nullptr;
    // The desktop's own format: what a person would see in the window.
    // Under a display mode the viewer's window is never drawn, and its
    // store's pages cost nothing until it is.
    return CreatePixmap(width, height, 32);
}

// Removes a window from the table once its last message has been sent.
void Forget(HWND hwnd) {
    auto& windows = Windows().windows;
    auto found = windows.find(reinterpret_cast<uintptr_t>(hwnd));
    if (found == windows.end()) return;
    // Moved out of the map first, so the record outlives its table entry and its parent and
    // control can still be read below.
    std::unique_ptr<Window> gone = std::move(found->second);
    windows.erase(found);
    // A parent on its way out drops the whole list at once.
    Window* parent = FindWindow(gone->parent);
    if (parent && !parent->destroying) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    }
    if (gone->control && gone->control->bitmap) DeleteObject(gone->control->bitmap);
}

}  // namespace

HWND CreateWindowFrom(CreateParams& params) {
    // GetDC on a window draws into its backing store.
    static const bool providing = (gdi::SetWindowPixelsProvider(WindowBackingStore), true);
    (void)providing;
    Device* device = GetDeviceOrNull();
    if (!device) return nullptr;
    std::shared_ptr<WindowClass> cls = FindClass(params.className);
    if (!cls) return nullptr;
    bool child = (params.style & WS_CHILD) != 0;
    // A child's rect is relative to its parent, and the parent's list must take it in, so a live
    // parent is required.
    if (child && !FindWindow(params.parent)) return nullptr;

    int x = params.x, y = params.y, width = params.width, height = params.height;
    // The default in x decides y as well, and the default in width decides height: on a 640 by 480
    // screen such a window is 320 by 240.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        ScreenMode screen = CurrentScreenMode();
        width = screen.width / 2;
        height = screen.height / 2;
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    Table& table = Windows();
    auto window = std::make_unique<Window>();
    HWND hwnd = reinterpret_cast<HWND>(table.nextHandle);
    table.nextHandle += 4;
    window->hwnd = hwnd;
    window->cls = cls;
    window->title = params.title ? params.title : "";
    window->style = params.style;
    window->exStyle = params.exStyle;
    window->parent = child ? params.parent : nullptr;
    // For a child window the menu argument carries the control id, as on Windows.
    window->id = child ? static_cast<int>(reinterpret_cast<intptr_t>(params.menu)) : 0;
    window->rect = RECT{x, y, x + width, y + height};
    window->proc = cls->proc;
    window->traced = params.traced;
    window->serial = table.nextSerial++;
    window->layer = std::move(params.layer);
    window->control = std::move(params.control);
    window->backing = MakeBackingStore(*window);
    window->backingBlank = window->backing != nullptr;  // made zeroed
    Window* record = window.get();
    // Entered before the first message, since SendMessageA finds the window procedure through the
    // table. From here the table owns the record and `record` only points to it.
    table.windows[reinterpret_cast<uintptr_t>(hwnd)] = std::move(window);
    if (record->parent) FindWindow(record->parent)->children.push_back(hwnd);

    CREATESTRUCTA create{};
    create.lpCreateParams = params.param;
    create.hInstance = params.instance;
    create.hMenu = params.menu;
    create.hwndParent = params.parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = static_cast<LONG>(params.style);
    create.lpszName = params.title;
    create.lpszClass = params.className;
    create.dwExStyle = params.exStyle;

    // A zero answer refuses the window. It has not been traced or sent WM_CREATE yet, so it gets
    // WM_NCDESTROY alone and leaves the table without the full DestroyWindow sequence.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
        Forget(hwnd);
        return nullptr;
    }
    if (record->traced) {
        TraceEvent("window-created")
            .Str("class", cls->name)
            .Str("title", record->title)
            .Int("x", x)
            .Int("y", y)
            .Int("width", width)
            .Int("height", height);
    }
    // After WM_CREATE the procedure may have made children or timers, so a refusal at this point
    // goes through DestroyWindow, which clears them too.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    record = FindWindow(hwnd);
    if (!record) return nullptr;
    if (params.style & WS_VISIBLE) {
        // `visible` is still false here. The style bit is taken off to agree with it, and
        // ShowWindow then sets both, requests painting and sends WM_SHOWWINDOW.
        record->style &= ~WS_VISIBLE;
        ShowWindow(hwnd, SW_SHOW);
    }
    // The procedure may have destroyed the window while it was being shown; the caller then gets
    // null, not a dead handle.
    return FindWindow(hwnd) ? hwnd : nullptr;
}

}  // namespace ov::user

using namespace ov;
using namespace ov::user;

extern "C" {

// Leaves `layer` and `control` empty and `traced` at its default, so windows made here are
// application windows, and their creation and destruction are traced.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    CreateParams params;
    params.exStyle = exStyle;
    params.className = className;
    params.title = windowName;
    params.style = style;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.parent = parent;
    params.menu = menu;
    params.instance = instance;
    params.param = param;
    return CreateWindowFrom(params);
}

BOOL DestroyWindow(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    // A procedure that calls DestroyWindow again from WM_DESTROY ends up here, so the sequence
    // runs once per window.
    if (window->destroying) return TRUE;
    window->destroying = true;

    // A box or dialog that goes away ends its loop, and those owned by this
    // window go first; they end with the answer that does nothing.
    if (window->layer) EndModal(hwnd, window->layer->ownerGoneResult);
    // Handles, not pointers, are kept: destroying one box runs window procedures that may remove
    // another in the list, so each is looked up again before use.
    std::vector<HWND> owned;
    if (!window->parent) {
        for (Window* other : AllWindows())
            if (other->layer && other->layer->owner == hwnd && !other->destroying) owned.push_back(other->hwnd);
    }
    for (HWND other : owned) {
        Window* box = FindWindow(other);
        if (!box) continue;
        EndModal(other, box->layer->ownerGoneResult);
        DestroyWindow(other);
    }

    window = FindWindow(hwnd);
    if (!window) return TRUE;
    bool wasVisible = window->visible;
    // Hidden before any closing message goes out, so a frame built meanwhile no longer includes
    // the window.
    window->visible = false;
    KillTimersOf(hwnd);
    ForgetFocus(hwnd);
    if (wasVisible) NotifyDesktopChanged();

    // The parent hears WM_DESTROY while its children still exist, and WM_NCDESTROY after they are
    // gone.
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : ChildrenOf(hwnd)) DestroyWindow(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);

    window = FindWindow(hwnd);
    if (window) TraceDestroyed(*window);
    // Comes after the last message, so that whatever the procedure posted to this window while
    // closing goes too. A PostQuitMessage made in WM_DESTROY survives, because it is a flag of the
    // queue and not a posted entry.
    RemoveMessagesFor(hwnd);
    Forget(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindow(hwnd) != nullptr; }

BOOL ShowWindow(HWND hwnd, int command) {
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    bool wasVisible = window->visible;
    bool show = command != SW_HIDE;
    // Nothing is sent or repainted when the state stays the same. The result tells whether the
    // window was visible before, not whether the call succeeded.
    if (show == wasVisible) return wasVisible;
    window->visible = show;
    if (show) {
        window->style |= WS_VISIBLE;
        window->needsPaint = true;
        window->needsErase = true;
    } else {
        window->style &= ~WS_VISIBLE;
    }
    SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
    // A control of a window not yet shown changes nothing on the screen.
    Window* top = FindWindow(TopLevelOf(hwnd));
    if (top && (top->visible || top->hwnd == hwnd)) NotifyDesktopChanged();
    return wasVisible;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* window = FindWindow(hwnd);
    if (!window || !rect) return FALSE;
    *rect = DesktopRect(*window);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* window = FindWindow(hwnd);
    if (!window || !rect) return FALSE;
    // Only the size is taken from the desktop rectangle; client coordinates start at (0, 0), so
    // right and bottom are the width and height that SetWindowPos packs into WM_SIZE.
    RECT client = ClientRectOnDesktop(*window);
    *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    RECT old = window->rect;
    int width = old.right - old.left;
    int height = old.bottom - old.top;
    int left = old.left, top = old.top;
    // Each flag keeps the old value of its pair: with SWP_NOSIZE, a 200 by 100 window at (10, 10)
    // moved to (50, 60) gets the rect (50, 60, 250, 160).
    if (!(flags & SWP_NOMOVE)) left = x, top = y;
    if (!(flags & SWP_NOSIZE)) width = std::max(cx, 0), height = std::max(cy, 0);
    window->rect = RECT{left, top, left + width, top + height};
    bool moved = left != old.left || top != old.top;
    bool resized = width != old.right - old.left || height != old.bottom - old.top;
    if (resized) {
        if (window->backing) {
            // Made from the new rect, so the rect must be stored first. The old pixels are dropped
            // with the old store, which is why the window must be erased and painted anew.
            window->backing = MakeBackingStore(*window);
            window->backingBlank = window->backing != nullptr;
        }
        window->needsPaint = true;
        window->needsErase = true;
    }
    if (moved) {
        RECT client = ClientRectOnDesktop(*window);
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    }
    // WM_MOVE may have destroyed the window, and WM_SIZE may do so as well, hence a fresh look-up
    // after each.
    window = FindWindow(hwnd);
    if (resized && window) {
        RECT client{};
        GetClientRect(hwnd, &client);
        SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    }
    window = FindWindow(hwnd);
    if (window && window->visible && (moved || resized)) NotifyDesktopChanged();
    return TRUE;
}

}  // extern "C"
