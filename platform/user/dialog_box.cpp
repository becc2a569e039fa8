/*
 * Runs modal dialogs from resource templates. DialogBoxParamA finds and parses the template;
 * RunDialog scales it to pixels by its font, creates a hidden window with its controls, sends
 * WM_INITDIALOG and then loops until the dialog ends. The result comes back through a ModalState
 * on RunDialog's stack, which the window's layer points to, so the window has to be destroyed
 * before RunDialog returns. Failures up to the creation of the window return -1.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/screen_mode.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/modules.h"
#include "platform/resources/resource_lookup.h"
#include "platform/trace/trace.h"
#include "platform/user/dialog_manager.h"
#include "platform/user/window_table.h"

namespace ov::user {
namespace {

constexpr int kButtonAtom = 0x80;
constexpr int kStaticAtom = 0x82;
constexpr int kFontWeightBold = 700;
constexpr DWORD kStaticTypeMask = 0x1F;
constexpr DWORD kButtonTypeMask = 0x0F;
constexpr DWORD kNoPrefix = 0x80;  // SS_NOPREFIX

// Compares without regard to case, folding ASCII letters only, so the locale has no effect on
// which class matches.
bool SameClass(const std::string& name, const char* wanted) {
    if (name.size() != strlen(wanted)) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char a = name[i], b = wanted[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// A nonzero atom decides alone; the class name counts only when the atom is 0. Button types other
// than BS_DEFPUSHBUTTON become PushButton, and whatever is neither a button nor a bitmap static,
// unknown classes included, becomes Text.
ControlKind KindOf(const resources::DialogItem& item) {
    bool button = item.classAtom == kButtonAtom || (!item.classAtom && SameClass(item.className, "button"));
    bool isStatic = item.classAtom == kStaticAtom || (!item.classAtom && SameClass(item.className, "static"));
    if (button)
        return (item.style & kButtonTypeMask) == BS_DEFPUSHBUTTON ? ControlKind::DefPushButton
                                                                  : ControlKind::PushButton;
    if (isStatic && (item.style & kStaticTypeMask) == SS_BITMAP) return ControlKind::Bitmap;
    return ControlKind::Text;
}

// "&Yes" shows as "Yes" (the ampersand marks the mnemonic), "&&" as "&".
std::string WithoutPrefix(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the ampersand and lets the append below take the next character unexamined, which
        // is how "&&" leaves one "&". An ampersand at the very end has nothing to mark and is
        // dropped.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        shown += text[i];
    }
    return shown;
}

// A textId of 0 or more means the template gave a number instead of a string; 101 becomes "101".
std::string ItemText(const resources::DialogItem& item) {
    return item.textId >= 0 ? std::to_string(item.textId) : item.text;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Horizontal units are quarters of the average letter width, vertical ones eighths of the line
// height. Division truncates: with baseX 7, 50 units are 350 / 4 = 87 pixels.
struct DialogUnits {
    int baseX;
    int baseY;
    int x(int units) const { return units * baseX / 4; }
    int y(int units) const { return units * baseY / 8; }
};

DialogUnits UnitsOf(const text::Font* font) {
    // Adding 26, half of the 52 letters, rounds the average to the nearest pixel: a total of 350
    // gives 376 / 52 = 7, where plain division would give 6. The lower bound of 1 keeps a font
    // that measures nothing from collapsing the dialog.
    int letters = FontTextWidth(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return DialogUnits{std::max(1, (letters + 26) / 52), std::max(1, FontLineHeight(font))};
}

HBITMAP LoadControlBitmap(HINSTANCE module, const resources::DialogItem& item) {
    if (item.textId >= 0)
        return static_cast<HBITMAP>(
            LoadImageA(module, MAKEINTRESOURCEA(item.textId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (item.text.empty()) return nullptr;
    // "#101" names a numbered resource.
    if (item.text[0] == '#' && item.text.size() > 1 &&
        std::all_of(item.text.begin() + 1, item.text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int id = atoi(item.text.c_str() + 1);
        // Numbers outside 1 to 0xFFFF do not fit a resource id, so "#70000" is looked up below as
        // an ordinary name.
        if (id > 0 && id <= 0xFFFF)
            return static_cast<HBITMAP>(
                LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    }
    return static_cast<HBITMAP>(LoadImageA(module, item.text.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// Both forms go under the key "id", as a JSON number or as a string.
void TraceName(TraceEvent& event, const DialogName& name) {
    if (name.numeric)
        event.Int("id", name.number);
    else
        event.Str("id", name.name);
}

HWND CreateControl(HWND dialog, HINSTANCE module, const resources::DialogItem& item, const DialogUnits& units,
                   const text::Font* font) {
    ControlKind kind = KindOf(item);
    // Right and bottom are scaled from the sums, not from cx and cy alone, so controls that touch
    // in the template also touch in pixels. With baseX 7, x = 1 and cx = 1 give edges 1 and 3, a
    // width of 2, where scaling cx by itself would give 1.
    RECT rect{units.x(item.x), units.y(item.y), units.x(item.x + item.cx), units.y(item.y + item.cy)};
    auto control = std::make_unique<ControlData>();
    control->kind = kind;
    // Only text controls honour the no-prefix style; buttons lose their ampersands whatever the
    // style says.
    control->text = kind == ControlKind::Text && (item.style & kNoPrefix) ? item.text : WithoutPrefix(item.text);
    if (kind == ControlKind::Bitmap) {
        control->text = ItemText(item);
        control->bitmap = LoadControlBitmap(module, item);
        Pixmap* pixels = control->bitmap ? gdi::BitmapPixels(control->bitmap) : nullptr;
        // A bitmap static takes the size of its image unless told to centre it.
        if (pixels && !(item.style & SS_CENTERIMAGE)) {
            rect.right = rect.left + pixels->width;
            rect.bottom = rect.top + pixels->height;
        }
    } else if (kind == ControlKind::Text) {
        // Lines below the control's rect are never seen.
        size_t visible =
            static_cast<size_t>(std::max(1, static_cast<int>(rect.bottom - rect.top) / FontLineHeight(font) + 1));
        control->lines = WrapText(font, control->text, rect.right - rect.left, visible);
    }
    CreateParams params;
    params.className =
        kind == ControlKind::PushButton || kind == ControlKind::DefPushButton ? kButtonClass : kStaticClass;
    params.title = item.text.c_str();
    params.style = item.style | WS_CHILD;
    params.exStyle = item.exStyle;
    params.x = rect.left;
    params.y = rect.top;
    params.width = rect.right - rect.left;
    params.height = rect.bottom - rect.top;
    params.parent = dialog;
    // For a child window the menu parameter carries the control id, which GetDlgItem later
    // matches.
    params.menu = reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id));
    params.instance = module;
    params.traced = false;
    // Kept aside because the control data is moved into params on the next line, and the handle is
    // still needed to free the bitmap if no window comes of it.
    HBITMAP bitmap = control->bitmap;
    params.control = std::move(control);
    HWND hwnd = CreateWindowFrom(params);
    if (!hwnd && bitmap) DeleteObject(bitmap);
    return hwnd;
}

}  // namespace

// The pointer itself holds the number when IS_INTRESOURCE accepts it. Null would pass as number 0,
// so DialogBoxParamA turns it away beforehand.
DialogName DialogNameOf(LPCSTR templateName) {
    DialogName name;
    if (IS_INTRESOURCE(templateName)) {
        name.numeric = true;
        name.number = static_cast<int>(reinterpret_cast<uintptr_t>(templateName));
    } else {
        name.numeric = false;
        name.name = templateName;
    }
    return name;
}

INT_PTR RunDialog(HINSTANCE module, const resources::DialogTemplate& dialog, const DialogName& name, HWND owner,
                  DLGPROC proc, LPARAM initParam) {
    if (owner && !IsWindow(owner)) return -1;
    if (!GetDeviceOrNull()) return -1;

    std::vector<std::string> texts;
    for (const resources::DialogItem& item : dialog.items) texts.push_back(ItemText(item));
    {
        HMODULE file = module ? module : ProgramInstance();
        TraceEvent event("dialog");
        event.Str("module", BaseName(ModulePosixPath(file)));
        TraceName(event, name);
        event.Str("caption", dialog.caption).StrArray("texts", texts);
    }

    const text::Font* font = nullptr;
    // A point size of 0 or less is taken as 8. A template without a font, or with one that is not
    // found, gets the default font, and the units follow whichever font was chosen.
    if (dialog.hasFont && !dialog.fontFace.empty())
        font = text::FindFont(dialog.fontFace.c_str(), dialog.pointSize > 0 ? dialog.pointSize : 8,
                              dialog.weight >= kFontWeightBold);
    if (!font) font = text::DefaultFont();
    DialogUnits units = UnitsOf(font);

    // Declared before params so that it outlives the layer that points to it, even when creation
    // fails.
    ModalState state;
    CreateParams params;
    params.className = kDialogClass;
    params.title = dialog.caption.c_str();
    // Without WS_VISIBLE the dialog stays hidden until WM_INITDIALOG has been handled; WS_POPUP in
    // place of WS_CHILD makes it a top-level window.
    params.style = (dialog.style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    params.exStyle = dialog.exStyle;
    params.traced = false;
    params.instance = module;
    params.layer = std::make_unique<LayerData>();
    params.layer->kind = LayerKind::Dialog;
    params.layer->owner = TopLevelOf(owner);
    params.layer->modal = &state;
    params.layer->ownerGoneResult = IDCANCEL;
    params.layer->dialogProc = proc;
    params.layer->font = font;

    // The template gives the client area; the frame and caption go round it.
    int frame = FrameWidthFor(params.style, params.exStyle, true);
    // A client width of 350 pixels with a frame of 3 gives a window 356 wide.
    int width = units.x(dialog.cx) + 2 * frame;
    int height = units.y(dialog.cy) + 2 * frame + CaptionHeightFor(params.style);
    int left, top;
    // Centring ignores the template's position and the owner: 356 pixels on a screen 1024 wide
    // start at 334. Otherwise the position counts from the owner's client area, or from the
    // desktop's origin without an owner.
    if (dialog.style & DS_CENTER) {
        ScreenMode screen = CurrentScreenMode();
        left = (screen.width - width) / 2;
        top = (screen.height - height) / 2;
    } else {
        left = units.x(dialog.x);
        top = units.y(dialog.y);
        if (Window* ownerWindow = FindWindow(owner)) {
            RECT client = ClientRectOnDesktop(*ownerWindow);
            left += client.left;
            top += client.top;
        }
    }
    params.x = left;
    params.y = top;
    params.width = width;
    params.height = height;
    HWND hwnd = CreateWindowFrom(params);
    if (!hwnd) return -1;

    // The first control that is visible, enabled and a tab stop, in template order; it stays null
    // when there is none or when its creation failed.
    HWND firstStop = nullptr;
    for (const resources::DialogItem& item : dialog.items) {
        HWND control = CreateControl(hwnd, module, item, units, font);
        if (control && !firstStop && (item.style & WS_TABSTOP) && (item.style & WS_VISIBLE) &&
            !(item.style & WS_DISABLED))
            firstStop = control;
    }

    HWND previousFocus = GetFocus();
    // A nonzero answer asks for the default focus, while zero means the procedure has placed the
    // focus itself. The handler may also have destroyed the control, hence the IsWindow test.
    if (SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), initParam) && firstStop &&
        IsWindow(firstStop))
        SetFocus(firstStop);
    INT_PTR result;
    // The procedure can end or destroy the dialog while handling WM_INITDIALOG. It is then never
    // shown and no loop runs; destruction without a result counts as IDCANCEL.
    if (state.ended || !IsWindow(hwnd)) {
        result = state.ended ? state.result : IDCANCEL;
    } else {
        ShowWindow(hwnd, SW_SHOW);
        result = RunModalLoop(hwnd, &state);
    }
    DestroyWindow(hwnd);
    // Focus goes back only when no window holds it, so a choice made while the dialog was closing
    // stands.
    if (previousFocus && IsWindow(previousFocus) && !GetFocus()) SetFocus(previousFocus);

    // This line is written when the function returns, after the window's destruction and the focus
    // change have had their own effects.
    TraceEvent ended("dialog-ended");
    TraceName(ended, name);
    ended.Int("result", result);
    return result;
}

}  // namespace ov::user

using namespace ov;
using namespace ov::user;

extern "C" {

// A null name, a missing resource and a template that does not parse all return -1 before anything
// is traced.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
    if (!templateName) return -1;
    std::vector<uint8_t> bytes;
    if (!resources::FindResourceBytes(instance, RT_DIALOG, templateName, &bytes)) return -1;
    resources::DialogTemplate dialog;
    if (!resources::ParseDialogTemplate(bytes.data(), bytes.size(), &dialog)) return -1;
    return RunDialog(instance, dialog, DialogNameOf(templateName), owner, proc, initParam);
}

// Windows without a layer, or with a layer of another kind, are refused. A call made during
// WM_INITDIALOG is noticed by RunDialog before it shows the window.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* window = FindWindow(dialog);
    if (!window || !window->layer || window->layer->kind != LayerKind::Dialog) return FALSE;
    EndModal(dialog, result);
    return TRUE;
}

// Where several controls share an id, the first in the order of ChildrenOf is returned.
HWND GetDlgItem(HWND dialog, int id) {
    for (HWND child : ChildrenOf(dialog))
        if (Window* window = FindWindow(child); window && window->id == id) return child;
    return nullptr;
}

}  // extern "C"
