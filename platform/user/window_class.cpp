/*
 * Keeps the window classes by name, ignoring the case of ASCII letters. FindClass puts the layer's
 * own classes into the table before it searches, and RegisterClassA calls it before adding, so a
 * program can neither replace those classes nor register a name twice.
 */
#include <map>
#include <memory>
#include <string>

#include "platform/user/window_table.h"

namespace ov::user {
namespace {

// Folds A to Z only and leaves other bytes alone, so the result does not depend on the locale.
// Table keys must go through here, for storing and for searching.
std::string FoldCase(const char* name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

struct ClassTable {
    std::map<std::string, std::shared_ptr<WindowClass>> byName;
    ATOM nextAtom = 0xC000;
};

ClassTable& Classes() {
    static ClassTable table;
    return table;
}

LRESULT CALLBACK PlainControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

std::shared_ptr<WindowClass> FindClass(const char* name) {
    // A class given by atom is a small number in place of a pointer; FoldCase would read through
    // it, so it is turned away first.
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    RegisterLayerClasses();
    auto& table = Classes().byName;
    auto found = table.find(FoldCase(name));
    return found == table.end() ? nullptr : found->second;
}

void RegisterLayerClasses() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    auto add = [](const char* name, WNDPROC proc) {
        auto cls = std::make_shared<WindowClass>();
        cls->name = name;
        cls->proc = proc;
        cls->cursor = LoadCursorA(nullptr, IDC_ARROW);
        Classes().byName[FoldCase(name)] = cls;
    };
    add(kDialogClass, LayerWindowProc);
    add(kButtonClass, PlainControlProc);
    add(kStaticClass, PlainControlProc);
}

}  // namespace ov::user

using namespace ov::user;

extern "C" ATOM RegisterClassA(const WNDCLASSA* wndClass) {
    // The pointer tests come before the test for an empty name, which reads the first character.
    if (!wndClass || !wndClass->lpfnWndProc || !wndClass->lpszClassName || IS_INTRESOURCE(wndClass->lpszClassName) ||
        !*wndClass->lpszClassName)
        return 0;
    if (FindClass(wndClass->lpszClassName)) return 0;
    auto cls = std::make_shared<WindowClass>();
    cls->name = wndClass->lpszClassName;
    cls->style = wndClass->style;
    cls->proc = wndClass->lpfnWndProc;
    cls->instance = wndClass->hInstance;
    cls->cursor = wndClass->hCursor;
    cls->background = wndClass->hbrBackground;
    ClassTable& table = Classes();
    // Only the key is folded; the class keeps the name as the program spelled it.
    table.byName[FoldCase(cls->name.c_str())] = cls;
    return table.nextAtom++;
}
