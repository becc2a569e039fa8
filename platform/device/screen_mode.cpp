/*
 * Holds one process-wide display mode that replaces the desktop's size while it is set. Clearing
 * it only drops the flag, and the desktop's size is asked of the device on each call.
 */
#include "platform/device/screen_mode.h"

#include "platform/device/device.h"

namespace ov {
namespace {
bool g_modeSet = false;
ScreenMode g_mode{640, 480, 16};
}  // namespace

ScreenMode DesktopMode() {
    const Device& device = GetDevice();
    return ScreenMode{device.desktopWidth(), device.desktopHeight(), 32};
}

ScreenMode CurrentScreenMode() { return g_modeSet ? g_mode : DesktopMode(); }

bool DisplayModeIsSet() { return g_modeSet; }

void SetDisplayModeState(int width, int height, int bpp) {
    g_mode = ScreenMode{width, height, bpp};
    g_modeSet = true;
}

void ClearDisplayModeState() { g_modeSet = false; }

}  // namespace ov
