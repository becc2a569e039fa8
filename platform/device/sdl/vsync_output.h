// Frame-sequential output presented on the display's vertical blank: one
// frame a refresh into a GL window with a swap interval of 1, where the GL
// offers one. Where it offers none, or its swaps turn out not to wait for
// the display (a software GL), the output is not to be had and the device
// shows the frames in its own window, timed by its own clock.
#ifndef PLATFORM_DEVICE_SDL_VSYNC_OUTPUT_H
#define PLATFORM_DEVICE_SDL_VSYNC_OUTPUT_H

#include "platform/device/sdl/sdl_library.h"

#include <chrono>
#include <memory>

#include "platform/gdi/pixmap.h"
#include "platform/stereo/eye_sequence.h"
#include "platform/win32.h"

namespace ov::sdl {

class VsyncOutput {
public:
    ~VsyncOutput();
    // Shows the GL window over `screen`; false where presents cannot wait
    // for the vertical blank. `refreshHz` (0: unknown) is what the presents
    // are checked against.
    bool open(const RECT& screen, int refreshHz);
    // One frame at `placed`, black around; returns once its refresh has
    // begun. False (and the window gone) where the swaps prove not to wait.
    bool present(const Pixmap& frame, const RECT& screen, const RECT& placed);
    void hide();
    bool showing() const { return window_ != nullptr; }
    // The display's own refresh count, where the GL gives it; else null.
    stereo::RefreshSource* refreshSource() const { return source_.get(); }
    Uint32 windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

private:
    bool refused_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<stereo::RefreshSource> source_;
    double period_ = 1.0 / 60;
    int presents_ = 0;
    std::chrono::steady_clock::time_point firstPresent_{};
};

}  // namespace ov::sdl

#endif
