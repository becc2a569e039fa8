/*
 * Creates a window without WS_VISIBLE, registering its class on first use. The static set
 * remembers registered names, since a second registration would fail; a failed one is not
 * remembered and is tried again.
 */
#include "support/test_window.h"

#include <set>
#include <string>

namespace ovtest {

HWND CreateTestWindow(const char* className, const char* title) {
    static std::set<std::string> registered;
    if (registered.count(className) == 0) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = className;
        if (RegisterClassA(&wc) == 0) return nullptr;
        registered.insert(className);
    }
    return CreateWindowExA(0, className, title, WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

}  // namespace ovtest
