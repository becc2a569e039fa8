// The X connection under SDL's windows, for a wait of the device's own and
// the window manager conventions SDL would meet only slowly. Apart from the
// rest of the device: the X headers' macros (None, Bool) clash with
// ordinary names.
#ifndef PLATFORM_DEVICE_SDL_X_CONNECTION_H
#define PLATFORM_DEVICE_SDL_X_CONNECTION_H

#include "platform/device/sdl/sdl_library.h"

#include <memory>

#include "platform/stereo/eye_sequence.h"

namespace ov::sdl {

// The descriptor of the X connection `window` lives on; -1 where SDL runs
// on another video driver.
int XConnectionOf(SDL_Window* window);

// Marks the window, before it is mapped, as one that asks the window
// manager for the whole screen (_NET_WM_STATE_FULLSCREEN), as the
// conventions say a client does. SDL's own full-screen switch waits up to
// 100 ms after mapping to see whether a window manager moved the window,
// which a screen without one never does. False on another video driver.
bool AskForFullScreen(SDL_Window* window);

// The display's refresh count for a GL window, as GLX_OML_sync_control's
// MSC gives it; null where the GL does not give it.
std::unique_ptr<stereo::RefreshSource> GlxRefreshSource(SDL_Window* window);

}  // namespace ov::sdl

#endif
