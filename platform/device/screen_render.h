// The screen as a person sees it, drawn into a pixmap: shared by every
// device, free of any device's own calls.
#ifndef PLATFORM_DEVICE_SCREEN_RENDER_H
#define PLATFORM_DEVICE_SCREEN_RENDER_H

#include <memory>

#include "platform/gdi/pixmap.h"
#include "platform/user/window_list.h"

namespace ov::screen {

constexpr uint32_t kDesktopColor = 0x3A6EA5;

// In exclusive mode: the stereo output of the current mode (or black while
// there is no stereo chain) with the layer's dialogs and boxes over it.
// Otherwise the desktop with every visible window in z-order. 32 bits; null
// when the pixels cannot be had.
std::unique_ptr<Pixmap> RenderScreen(int phase = 0);

// The stereo output frame alone (OutputSize of the current mode); null
// while there is no stereo chain.
std::unique_ptr<Pixmap> RenderStereoOutput(int phase = 0);

// One window with its top-left corner at (originX, originY) of `target`:
// an application window's backing store, or the frame, caption and controls
// of a dialog or message box.
void DrawWindow(Pixmap& target, const user::WindowView& window, int originX, int originY);

}  // namespace ov::screen

#endif
