// The pixels of one top-level window as a person sees it: an application
// window's frame and backing store, or the frame, caption and controls of a
// dialog or message box.
#ifndef PLATFORM_USER_WINDOW_PAINT_H
#define PLATFORM_USER_WINDOW_PAINT_H

#include "platform/gdi/pixmap.h"
#include "platform/user/window_list.h"

namespace ov::user {

// The window with its top-left corner at (originX, originY) of `target`.
void DrawWindow(Pixmap& target, const WindowView& window, int originX, int originY);

}  // namespace ov::user

#endif
