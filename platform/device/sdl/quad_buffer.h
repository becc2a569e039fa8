// OpenGL stereo (quad-buffered) output: the left eye into the left back
// buffer, the right eye into the right one, where the GL offers a stereo
// visual.
#ifndef PLATFORM_DEVICE_SDL_QUAD_BUFFER_H
#define PLATFORM_DEVICE_SDL_QUAD_BUFFER_H

#include "platform/device/sdl/sdl_library.h"

#include "platform/gdi/pixmap.h"
#include "platform/win32.h"

namespace ov::sdl {

class QuadBufferOutput {
public:
    ~QuadBufferOutput();
    // Whether a stereo visual can be had; asked of the GL once.
    bool available();
    // Shows the pair over the whole screen rectangle, each eye scaled into
    // `placed`; false when the GL window cannot be had.
    bool present(const Pixmap& left, const Pixmap& right, const RECT& screen, const RECT& placed);
    void hide();
    Uint32 windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

private:
    bool open(const RECT& screen);

    bool probed_ = false;
    bool available_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace ov::sdl

#endif
