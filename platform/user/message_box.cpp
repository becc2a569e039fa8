/*
 * Implements a modal message box from ordinary windows. The type picks the buttons, the box is
 * measured around its text and labels, and then the box, its text and its buttons are created as
 * windows at those positions. A modal loop runs until a button, a key or a program quit fills in
 * the result, after which the box is destroyed and the focus handed back. The layout works on the
 * screen size at the moment of the call.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/screen_mode.h"
#include "platform/trace/trace.h"
#include "platform/user/window_table.h"

namespace ov::user {
namespace {

constexpr int kMargin = 12;
constexpr int kButtonGap = 6;
constexpr int kMinButtonWidth = 75;
constexpr int kMinButtonHeight = 23;
constexpr int kMinTextWidth = 160;

struct BoxButton {
    int id;
    const char* label;
};

// The order of the buttons matters: they are placed from left to right, and the first is the
// default and gets the focus.
struct BoxKind {
    const char* name;
    std::vector<BoxButton> buttons;
};

// Looks only at the type bits, so icon and modality flags make no difference: MB_YESNO with
// MB_ICONQUESTION is 0x24, and masked it is 4, MB_YESNO again. An unknown type returns false and
// leaves kind untouched.
bool DescribeType(UINT type, BoxKind* kind) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        *kind = {"OK", {{IDOK, "OK"}}};
        return true;
    case MB_OKCANCEL:
        *kind = {"OKCANCEL", {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}};
        return true;
    case MB_ABORTRETRYIGNORE:
        *kind = {"ABORTRETRYIGNORE", {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}};
        return true;
    case MB_YESNOCANCEL:
        *kind = {"YESNOCANCEL", {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}};
        return true;
    case MB_YESNO:
        *kind = {"YESNO", {{IDYES, "Yes"}, {IDNO, "No"}}};
        return true;
    case MB_RETRYCANCEL:
        *kind = {"RETRYCANCEL", {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}};
        return true;
    default:
        return false;
    }
}

// What the box answers when it is taken away without a choice: never the
// answer that would make the program act.
INT_PTR OwnerGoneResult(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

const text::Font* BoxFont() {
    const text::Font* font = text::FindFont("MS Sans Serif", 8);
    // The named font may not be available; the box then uses the default one for measuring as well
    // as drawing.
    return font ? font : text::DefaultFont();
}

}  // namespace

// The window rect is in desktop coordinates and the others in client ones, because children are
// positioned relative to the box. The buttons stand in the order of the labels.
struct BoxLayout {
    RECT window;  // desktop
    RECT text;    // client
    std::vector<std::string> lines;
    std::vector<RECT> buttons;  // client
};

// Sizes the box to its text and buttons, centred on the screen as it is now
// (640 x 480 while a display mode is set).
BoxLayout LayOutMessageBox(const text::Font* font, const std::string& caption, const std::string& text,
                           const std::vector<std::string>& labels) {
    ScreenMode screen = CurrentScreenMode();
    int lineHeight = FontLineHeight(font);
    // Three quarters of the screen less margins and frame, yet never under kMinTextWidth, so a
    // small screen cannot squeeze the text to nothing.
    int maxTextWidth = std::max(kMinTextWidth, screen.width * 3 / 4 - 2 * (kMargin + kFrameWidth));

    BoxLayout layout;
    // Four margins are taken off although the client area uses three, so a full-length box with
    // buttons of minimum height still stays a margin short of the screen. At least one line is
    // always allowed. The line height is a divisor and must not be zero.
    int maxLines =
        std::max(1, (screen.height - 2 * kFrameWidth - kCaptionHeight - 4 * kMargin - kMinButtonHeight) / lineHeight);
    layout.lines = WrapText(font, text, maxTextWidth, static_cast<size_t>(maxLines));
    int textWidth = 0;
    for (const std::string& line : layout.lines) textWidth = std::max(textWidth, FontTextWidth(font, line));
    int textHeight = static_cast<int>(layout.lines.size()) * lineHeight;

    // All buttons share the width of the widest label plus 16, but no less than 75. Three at the
    // minimum take 3 * 75 + 2 * 6 = 237.
    int buttonWidth = kMinButtonWidth;
    for (const std::string& label : labels) buttonWidth = std::max(buttonWidth, FontTextWidth(font, label) + 16);
    int buttonHeight = std::max(kMinButtonHeight, lineHeight + 10);
    int count = static_cast<int>(labels.size());
    int buttonsWidth = count * buttonWidth + (count - 1) * kButtonGap;
    // Leaves room beside the title, so a long caption can widen the box even when text and buttons
    // are narrow.
    int captionWidth = FontTextWidth(font, caption) + kCaptionHeight + 16;

    int clientWidth = std::max({textWidth, buttonsWidth, captionWidth}) + 2 * kMargin;
    int clientHeight = kMargin + textHeight + kMargin + buttonHeight + kMargin;
    int width = clientWidth + 2 * kFrameWidth;
    int height = clientHeight + 2 * kFrameWidth + kCaptionHeight;
    // A box larger than the screen starts at 0 instead of a negative position, which keeps its top
    // left corner visible.
    int left = std::max(0, (screen.width - width) / 2);
    int top = std::max(0, (screen.height - height) / 2);
    layout.window = RECT{left, top, left + width, top + height};
    layout.text = RECT{kMargin, kMargin, kMargin + textWidth, kMargin + textHeight};
    // Centres the row of buttons. If three buttons of 75 are the widest part, the client width is
    // 237 + 24 = 261, x is 12 and the buttons start at 12, 93 and 174.
    int x = (clientWidth - buttonsWidth) / 2;
    int y = kMargin + textHeight + kMargin;
    for (int i = 0; i < count; ++i) {
        int bx = x + i * (buttonWidth + kButtonGap);
        layout.buttons.push_back(RECT{bx, y, bx + buttonWidth, y + buttonHeight});
    }
    return layout;
}

}  // namespace ov::user

using namespace ov;
using namespace ov::user;

extern "C" int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    BoxKind kind;
    // The refusals come before the trace event and before any window exists; 0 is the failure
    // result, as no button has that id.
    if (!DescribeType(type, &kind)) return 0;
    if (owner && !IsWindow(owner)) return 0;
    if (!GetDeviceOrNull()) return 0;
    std::string boxText = text ? text : "";
    // A null caption shows as "Error", as on Windows, while an empty string stays empty.
    std::string boxCaption = caption ? caption : "Error";

    TraceEvent("message-box").Str("caption", boxCaption).Str("text", boxText).Str("buttons", kind.name);

    const text::Font* font = BoxFont();
    std::vector<std::string> labels;
    for (const BoxButton& button : kind.buttons) labels.push_back(button.label);
    BoxLayout layout = LayOutMessageBox(font, boxCaption, boxText, labels);

    // Lives in this call's frame, and the box's layer data points to it. EndModal writes the
    // result here, so it remains readable after the box is destroyed.
    ModalState state;
    CreateParams params;
    params.className = kDialogClass;
    params.title = boxCaption.c_str();
    // Created without WS_VISIBLE; the box is shown only once its text and buttons exist.
    params.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    params.exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
    params.x = layout.window.left;
    params.y = layout.window.top;
    params.width = layout.window.right - layout.window.left;
    params.height = layout.window.bottom - layout.window.top;
    params.traced = false;
    params.layer = std::make_unique<LayerData>();
    params.layer->kind = LayerKind::MessageBox;
    params.layer->owner = TopLevelOf(owner);
    params.layer->modal = &state;
    params.layer->ownerGoneResult = OwnerGoneResult(type);
    params.layer->font = font;
    params.layer->boxType = type;
    HWND box = CreateWindowFrom(params);
    if (!box) return 0;

    CreateParams textParams;
    textParams.className = kStaticClass;
    textParams.title = boxText.c_str();
    textParams.style = WS_CHILD | WS_VISIBLE | SS_LEFT;
    textParams.x = layout.text.left;
    textParams.y = layout.text.top;
    textParams.width = layout.text.right - layout.text.left;
    textParams.height = layout.text.bottom - layout.text.top;
    textParams.parent = box;
    // For a child window the menu field carries the control id. This one matches no button, so
    // looking up a button by id cannot find the text.
    textParams.menu = reinterpret_cast<HMENU>(static_cast<intptr_t>(0xFFFF));
    textParams.traced = false;
    textParams.control = std::make_unique<ControlData>();
    textParams.control->kind = ControlKind::Text;
    textParams.control->text = boxText;
    // The lines wrapped for the layout are passed on, so what is drawn has the breaks that were
    // measured.
    textParams.control->lines = layout.lines;
    CreateWindowFrom(textParams);

    HWND firstButton = nullptr;
    for (size_t i = 0; i < kind.buttons.size(); ++i) {
        CreateParams buttonParams;
        buttonParams.className = kButtonClass;
        buttonParams.title = kind.buttons[i].label;
        buttonParams.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        const RECT& rect = layout.buttons[i];
        buttonParams.x = rect.left;
        buttonParams.y = rect.top;
        buttonParams.width = rect.right - rect.left;
        buttonParams.height = rect.bottom - rect.top;
        buttonParams.parent = box;
        buttonParams.menu = reinterpret_cast<HMENU>(static_cast<intptr_t>(kind.buttons[i].id));
        buttonParams.traced = false;
        buttonParams.control = std::make_unique<ControlData>();
        buttonParams.control->kind = i == 0 ? ControlKind::DefPushButton : ControlKind::PushButton;
        buttonParams.control->text = kind.buttons[i].label;
        HWND button = CreateWindowFrom(buttonParams);
        if (!firstButton) firstButton = button;
    }

    // Read before the box takes the focus, or there would be nothing to go back to.
    HWND previousFocus = GetFocus();
    ShowWindow(box, SW_SHOW);
    // Also records the button as the box's own focus, through SetFocus, which is where Enter,
    // Space and the arrow keys look for it.
    if (firstButton) SetFocus(firstButton);
    INT_PTR result = RunModalLoop(box, &state);
    DestroyWindow(box);
    // Given back only if the window still exists and nothing else holds the focus, so a choice
    // made by a handler in the meantime stands.
    if (previousFocus && IsWindow(previousFocus) && !GetFocus()) SetFocus(previousFocus);

    TraceEvent("message-box-ended").Int("result", result);
    return static_cast<int>(result);
}
