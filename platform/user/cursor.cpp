#include "platform/user/window_table.h"

namespace ov::user {
namespace {

HCURSOR g_cursor = nullptr;
bool g_cursorSet = false;

// The system cursors by their resource ids: the handle is the id moved out
// of the range of real pointers.
constexpr uintptr_t kSystemCursorBase = 0x7F0000;

}  // namespace

bool PointerHidden() { return g_cursorSet && !g_cursor; }

}  // namespace ov::user

using namespace ov::user;

extern "C" {

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = g_cursor;
    bool wasHidden = PointerHidden();
    g_cursor = cursor;
    g_cursorSet = true;
    if (wasHidden != PointerHidden()) NotifyDesktopChanged();
    return previous;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Only the system's own cursors exist; IDC_ARROW to IDC_HELP.
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id < 32512 || id > 32651) return nullptr;
    return reinterpret_cast<HCURSOR>(kSystemCursorBase + id);
}

}  // extern "C"
