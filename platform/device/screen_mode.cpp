/*
 * Reads the screen's size afresh on each call, a set display mode hiding the desktop.
 */
#include "platform/device/screen_mode.h"

#include "platform/device/device.h"

namespace ov {

ScreenMode DesktopMode() {
    const Device& device = GetDevice();
    // The depth is fixed at 32, not asked of the device.
    return ScreenMode{device.desktopWidth(), device.desktopHeight(), 32};
}

ScreenMode CurrentScreenMode() { return DisplayModeIsSet() ? DisplayMode() : DesktopMode(); }

}  // namespace ov
