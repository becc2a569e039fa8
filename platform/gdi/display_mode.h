// The display mode an exclusive DirectDraw owner has set in place of the
// desktop: the screen's format follows it.
#ifndef PLATFORM_GDI_DISPLAY_MODE_H
#define PLATFORM_GDI_DISPLAY_MODE_H

namespace ov {

struct ScreenMode {
    int width;
    int height;
    int bpp;
};

bool DisplayModeIsSet();
// The mode set; only while one is.
ScreenMode DisplayMode();
void SetDisplayModeState(int width, int height, int bpp);
void ClearDisplayModeState();

}  // namespace ov

#endif
