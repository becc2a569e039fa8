// The screen as the layer sees it: the desktop's size, and the display mode
// an exclusive DirectDraw owner has set in its place.
#ifndef PLATFORM_DEVICE_SCREEN_MODE_H
#define PLATFORM_DEVICE_SCREEN_MODE_H

#include "platform/gdi/display_mode.h"

namespace ov {

// The desktop when no display mode is set, else the mode.
ScreenMode CurrentScreenMode();
ScreenMode DesktopMode();

}  // namespace ov

#endif
