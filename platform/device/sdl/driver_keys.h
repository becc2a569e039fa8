// The stereo driver's own keys: the next stereo mode the screen can show,
// the eyes exchanged, and the output's resolution switched between the
// screen's own and the display mode's. Each change is named on screen for a while.
#ifndef PLATFORM_DEVICE_SDL_DRIVER_KEYS_H
#define PLATFORM_DEVICE_SDL_DRIVER_KEYS_H

#include "platform/device/sdl/key_map.h"
#include "platform/stereo/stereo.h"

namespace ov::sdl {

// The mode after `mode` that this screen can show: `none` is no output at
// all, quad-buffer needs a stereo visual and frame packing a screen of its
// own sizes.
stereo::Mode NextShowableMode(stereo::Mode mode, bool quadBufferAvailable, int screenWidth, int screenHeight);

// Asks the layer for the key's change of the stereo settings.
void ApplyDriverKey(DriverKey key, bool quadBufferAvailable, int screenWidth, int screenHeight);

}  // namespace ov::sdl

#endif
