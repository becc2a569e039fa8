// The screen as the layer sees it: the desktop's size, and the display mode
// an exclusive DirectDraw owner has set in its place.
#ifndef PLATFORM_DEVICE_SCREEN_MODE_H
#define PLATFORM_DEVICE_SCREEN_MODE_H

namespace ov {

struct ScreenMode {
    int width;
    int height;
    int bpp;
};

// The desktop when no display mode is set, else the mode.
ScreenMode CurrentScreenMode();
ScreenMode DesktopMode();
bool DisplayModeIsSet();
void SetDisplayModeState(int width, int height, int bpp);
void ClearDisplayModeState();

}  // namespace ov

#endif
