/*
 * Holds one process-wide screen mode and a flag; clearing drops only the flag, so the last mode's
 * numbers stay behind.
 */
#include "platform/gdi/display_mode.h"

namespace ov {
namespace {
bool g_modeSet = false;
ScreenMode g_mode{640, 480, 16};
}  // namespace

bool DisplayModeIsSet() { return g_modeSet; }

ScreenMode DisplayMode() { return g_mode; }

void SetDisplayModeState(int width, int height, int bpp) {
    g_mode = ScreenMode{width, height, bpp};
    g_modeSet = true;
}

void ClearDisplayModeState() { g_modeSet = false; }

}  // namespace ov
