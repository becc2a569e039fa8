// A window class whose procedure records every message it receives.
#ifndef TESTS_PLATFORM_USER_RECORDING_WINDOW_H
#define TESTS_PLATFORM_USER_RECORDING_WINDOW_H

#include <functional>
#include <string>
#include <vector>

#include "platform/device/input.h"
#include "test_device.h"

namespace usertest {

struct Recorder {
    std::vector<Seen> seen;
    // Runs inside the procedure before the default handling; return true
    // to answer `result` instead of calling DefWindowProcA.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;

    std::vector<UINT> messages(HWND hwnd = nullptr) const;
    // The messages as names, blank-separated, without the ones a test does
    // not care about (WM_SHOWWINDOW, focus and cursor traffic).
    std::string names(HWND hwnd = nullptr) const;
    void clear() { seen.clear(); }
};

Recorder& TheRecorder();

constexpr COLORREF kRecorderBackground = RGB(10, 20, 30);
// Registers "Recorder" (once), its background a solid brush of
// kRecorderBackground.
void RegisterRecorderClass();
// A visible 200 x 100 popup at (10, 20).
HWND CreateRecorderWindow(const char* title = "recorded", DWORD style = WS_POPUP | WS_VISIBLE);

// Steps of input for TestDevice::then.
inline std::function<void()> Key(UINT vk) {
    return [vk] { ov::input::PressKey(vk); };
}
inline std::function<void()> Click(int id, bool exists = true) {
    return [id, exists] { EXPECT_EQ(ov::input::ClickControl(id), exists) << "button " << id; };
}
inline std::function<void()> Close() {
    return [] { ov::input::CloseActiveWindow(); };
}

// Runs the message loop as a program does until WM_QUIT; returns its code.
int RunLoop();

}  // namespace usertest

#endif
