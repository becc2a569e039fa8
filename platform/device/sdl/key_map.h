// SDL's keys as the virtual-key codes a Windows program receives.
#ifndef PLATFORM_DEVICE_SDL_KEY_MAP_H
#define PLATFORM_DEVICE_SDL_KEY_MAP_H

#include <SDL.h>

#include "platform/win32.h"

namespace ov::sdl {

// 0 for keys the program never sees (Alt, which Windows reports as a system
// key, and keys without a virtual-key code).
UINT VirtualKeyFromSdl(SDL_Keycode key);

// The driver's own keys, taken before the program sees them.
enum class DriverKey { None, NextMode, PreviousMode, SwapEyes, SwitchResolution, DepthApart, DepthTogether, DepthNone };
DriverKey DriverKeyOf(SDL_Keycode key, Uint16 modifiers);

}  // namespace ov::sdl

#endif
