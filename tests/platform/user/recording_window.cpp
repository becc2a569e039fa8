/*
 * Records every message that reaches a "Recorder" window in one recorder shared by the whole test
 * program, and turns that record into strings the tests compare. The window procedure notes a
 * message first, then offers it to the hook, and falls back to DefWindowProcA if the hook
 * declines. Since the recorder outlives each test, ResetRecorder has to run between tests.
 */
#include "recording_window.h"

#include <map>

namespace usertest {
namespace {

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Recorder& recorder = TheRecorder();
    // Noted before the hook runs, so messages sent from within the handling are listed after the
    // one that caused them.
    recorder.seen.push_back(Seen{hwnd, message, wParam, lParam, ov::Now()});
    LRESULT result = 0;
    if (recorder.hook && recorder.hook(hwnd, message, wParam, lParam, &result)) return result;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

const char* NameOf(UINT message) {
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "CREATE"},
        {WM_DESTROY, "DESTROY"},
        {WM_PAINT, "PAINT"},
        {WM_CLOSE, "CLOSE"},
        {WM_ERASEBKGND, "ERASEBKGND"},
        {WM_NCCREATE, "NCCREATE"},
        {WM_NCDESTROY, "NCDESTROY"},
        {WM_KEYDOWN, "KEYDOWN"},
        {WM_KEYUP, "KEYUP"},
        {WM_CHAR, "CHAR"},
        {WM_TIMER, "TIMER"},
        {WM_MOUSEMOVE, "MOUSEMOVE"},
        {WM_USER, "USER"},
        {WM_USER + 1, "USER+1"},
        {WM_MOVE, "MOVE"},
        {WM_SIZE, "SIZE"},
        {WM_ACTIVATEAPP, "ACTIVATEAPP"},
        {WM_SETCURSOR, "SETCURSOR"},
        {WM_LBUTTONDOWN, "LBUTTONDOWN"},
        {WM_LBUTTONUP, "LBUTTONUP"},
    };
    auto found = names.find(message);
    return found == names.end() ? nullptr : found->second;
}

}  // namespace

Recorder& TheRecorder() {
    static Recorder recorder;
    return recorder;
}

void ResetRecorder() {
    TheRecorder().seen.clear();
    // A hook may capture a test's locals by reference, so it must not outlive that test.
    TheRecorder().hook = nullptr;
}

std::vector<UINT> Recorder::messages(HWND hwnd) const {
    std::vector<UINT> list;
    for (const Seen& s : seen)
        if (!hwnd || s.hwnd == hwnd) list.push_back(s.message);
    return list;
}

std::string Recorder::names(HWND hwnd) const {
    std::string list;
    for (const Seen& s : seen) {
        if (hwnd && s.hwnd != hwnd) continue;
        if (s.message == WM_SETCURSOR) continue;
        const char* name = NameOf(s.message);
        // Messages without a name vanish from the string, so a matching string does not prove that
        // they were absent.
        if (!name) continue;
        if (!list.empty()) list += ' ';
        list += name;
    }
    return list;
}

void RegisterRecorderClass() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    HBRUSH brush = CreateSolidBrush(kRecorderBackground);
    WNDCLASSA cls{};
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = RecorderProc;
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.hbrBackground = brush;
    cls.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClassA(&cls), 0);
}

HWND CreateRecorderWindow(const char* title, DWORD style) {
    RegisterRecorderClass();
    return CreateWindowExA(0, "Recorder", title, style, 10, 20, 200, 100, nullptr, nullptr, nullptr, nullptr);
}

int RunLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // GetMessageA returned 0 for WM_QUIT, whose wParam carries the code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

}  // namespace usertest
