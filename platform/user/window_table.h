// The layer's record of every window, shared by the files of USER.
#ifndef PLATFORM_USER_WINDOW_TABLE_H
#define PLATFORM_USER_WINDOW_TABLE_H

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/pixmap.h"
#include "platform/gdi/text.h"
#include "platform/user/window_list.h"
#include "platform/win32.h"

namespace ov::user {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

// A button or static of a layer-drawn window.
struct ControlData {
    ControlKind kind = ControlKind::Text;
    std::string text;
    std::vector<std::string> lines;
    HBITMAP bitmap = nullptr;  // owned; Bitmap controls
    bool pressed = false;
};

enum class LayerKind { MessageBox, Dialog };

// How a modal loop learns that it is over.
struct ModalState {
    bool ended = false;
    INT_PTR result = 0;
};

// A dialog or message box, drawn by the layer.
struct LayerData {
    LayerKind kind = LayerKind::MessageBox;
    HWND owner = nullptr;
    ModalState* modal = nullptr;
    // The result the box gives when its owner goes away under it.
    INT_PTR ownerGoneResult = IDCANCEL;
    DLGPROC dialogProc = nullptr;
    const text::Font* font = nullptr;
    HWND focus = nullptr;  // the control with the focus
    UINT boxType = MB_OK;  // message boxes
};

struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<WindowClass> cls;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;       // children only; owners live in LayerData
    std::vector<HWND> children;  // in creation order
    int id = 0;                  // a child's control id
    RECT rect{0, 0, 0, 0};       // top-level: desktop; child: the parent's client area
    WNDPROC proc = nullptr;
    bool visible = false;
    bool needsPaint = false;
    bool needsErase = false;
    bool destroying = false;
    bool traced = false;            // created by the program, so its life is traced
    unsigned long long serial = 0;  // creation order
    std::unique_ptr<Pixmap> backing;
    // The backing store is still as made, all zero (black), and no DC has
    // been handed out on it but the one of the erase now under way.
    bool backingBlank = false;
    bool blankErased = false;  // that erase found it blank and wrote nothing
    std::unique_ptr<ControlData> control;
    std::unique_ptr<LayerData> layer;
};

// Null for a handle that is not (or no longer) a window.
Window* FindWindow(HWND hwnd);
// Every live window in creation order.
std::vector<Window*> AllWindows();
std::vector<HWND> ChildrenOf(HWND parent);
// Visible top-level windows in stacking order, bottom to top.
std::vector<Window*> StackedWindows();

std::shared_ptr<WindowClass> FindClass(const char* name);
// The classes of the layer's own windows.
constexpr const char* kDialogClass = "#32770";
constexpr const char* kButtonClass = "Button";
constexpr const char* kStaticClass = "Static";
void RegisterLayerClasses();
// The window procedure of dialogs and message boxes.
LRESULT CALLBACK LayerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

struct CreateParams {
    DWORD exStyle = 0;
    const char* className = nullptr;
    const char* title = nullptr;
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    LPVOID param = nullptr;
    bool traced = true;
    // Layer windows get their extra records before the first message.
    std::unique_ptr<LayerData> layer;
    std::unique_ptr<ControlData> control;
};
HWND CreateWindowFrom(CreateParams& params);

// Non-client metrics: frame on each side, caption above the client area.
int FrameWidth(const Window& window);
int FrameWidthFor(DWORD style, DWORD exStyle, bool dialog);
int CaptionHeightFor(DWORD style);
int CaptionHeight(const Window& window);
RECT ClientRectOnDesktop(const Window& window);
RECT CloseBoxOnDesktop(const Window& window);
// Desktop rectangle of a window (children included).
RECT DesktopRect(const Window& window);
void OffsetRectBy(RECT* rect, int dx, int dy);

// The queue and its painting.
void RemoveMessagesFor(HWND hwnd);
// Keyboard input, for whichever window takes keys when it leaves the queue.
void PostKeyboardInput(UINT message, WPARAM wParam, LPARAM lParam);
// That window: the topmost running modal box or dialog, else the focus,
// else the topmost application window.
HWND KeyboardTarget();
void KillTimersOf(HWND hwnd);
bool NextTimerDue(uint64_t* due);
// The earliest timer due at `now` as its WM_TIMER message, re-armed from its
// due time; false when none is due.
bool TakeDueTimer(uint64_t now, MSG* msg);
void NotifyDesktopChanged();

// Focus bookkeeping when a window goes away.
void ForgetFocus(HWND hwnd);
// The top-level window a window belongs to.
HWND TopLevelOf(HWND hwnd);

// Pointer and keyboard state the input functions keep.
POINT CursorPosition();
bool ShiftDown();

// Layer windows: the topmost running modal box or dialog, else null.
HWND TopModalWindow();
void PushModal(HWND hwnd);
void PopModal(HWND hwnd);

// What a layer window does with a key, a button press or its close box.
void LayerKeyDown(HWND hwnd, UINT vk);
void LayerPressButton(HWND hwnd, int id);
void LayerClose(HWND hwnd);
// Ends a layer window's modal loop with `result`.
void EndModal(HWND hwnd, INT_PTR result);
// Runs the loop until the window's modal state ends; returns its result.
INT_PTR RunModalLoop(HWND hwnd, ModalState* state);

// Test seam: destroys every window and empties the queue, the timers and the
// modal stack, so that each test starts from a fresh session.
void ResetUserStateForTesting();
void ClearQueue();
void ClearTimers();
void ClearModalStack();

// Private messages of the layer's own windows, posted by the input functions
// so that they arrive in queue order.
constexpr UINT kMsgPressButton = 0xFE01;  // wParam: control id
constexpr UINT kMsgCloseBox = 0xFE02;

// Fonts may be missing on a bare machine; the layout still works.
int FontLineHeight(const text::Font* font);
int FontTextWidth(const text::Font* font, std::string_view text);
// Greedy word wrap at `width` pixels; explicit line breaks are kept and a
// word wider than the line is broken between characters. Stops after
// `maxLines` lines (0: no limit), so a huge text costs no more than a screen.
std::vector<std::string> WrapText(const text::Font* font, std::string_view text, int width, size_t maxLines = 0);

}  // namespace ov::user

#endif
