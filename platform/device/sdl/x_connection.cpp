#include "platform/device/sdl/x_connection.h"

#include <SDL_syswm.h>

namespace ov::sdl {

int XConnectionOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    // Resolved here: its declaration needs the X headers, which the rest of
    // the device keeps out.
    const auto getInfo = reinterpret_cast<decltype(&::SDL_GetWindowWMInfo)>(Library().function("SDL_GetWindowWMInfo"));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && getInfo && getInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

}  // namespace ov::sdl
