// The pointer drawn by the device itself, into each eye of an output that
// shows the eyes side by side or one above the other while a box is up: the
// system's own pointer could only be in one eye.
#ifndef PLATFORM_DEVICE_SDL_POINTER_SPRITE_H
#define PLATFORM_DEVICE_SDL_POINTER_SPRITE_H

#include "platform/gdi/pixmap.h"

namespace ov::sdl {

// An arrow, its tip at (x, y), `scale` pixels to a dot, clipped to `out`.
void DrawArrow(Pixmap& out, int x, int y, int scale);

}  // namespace ov::sdl

#endif
