#include "platform/device/device.h"
#include "platform/device/screen_mode.h"
#include "platform/win32.h"

extern "C" int GetSystemMetrics(int index) {
    // Without a device there is no screen to measure.
    if (!ov::GetDeviceOrNull()) return 0;
    ov::ScreenMode screen = ov::CurrentScreenMode();
    switch (index) {
    case SM_CXSCREEN:
        return screen.width;
    case SM_CYSCREEN:
        return screen.height;
    default:
        return 0;
    }
}
