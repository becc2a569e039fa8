// The X connection under SDL's windows, for a wait of the device's own.
// Apart from the rest of the device: the X headers' macros (None, Bool)
// clash with ordinary names.
#ifndef PLATFORM_DEVICE_SDL_X_CONNECTION_H
#define PLATFORM_DEVICE_SDL_X_CONNECTION_H

#include "platform/device/sdl/sdl_library.h"

namespace ov::sdl {

// The descriptor of the X connection `window` lives on; -1 where SDL runs
// on another video driver.
int XConnectionOf(SDL_Window* window);

}  // namespace ov::sdl

#endif
