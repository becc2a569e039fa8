// The stereo driver's own keys: the next or previous stereo mode the screen
// can show, the eyes exchanged, the output's resolution switched between the
// screen's own and the display mode's, and the eyes' pictures moved apart or
// together. Each change is named on screen
// for a while; a mode key first names the mode in use and steps only when
// pressed again while that name is still in sight.
#ifndef PLATFORM_DEVICE_SDL_DRIVER_KEYS_H
#define PLATFORM_DEVICE_SDL_DRIVER_KEYS_H

#include <cstdint>

#include "platform/device/sdl/key_map.h"
#include "platform/stereo/stereo.h"

namespace ov::sdl {

// The mode one step from `mode` (`step` +1: next, -1: previous) that this
// screen can show: `none` is no output at all, quad-buffer needs a stereo
// visual and frame packing a screen of its own sizes.
stereo::Mode StepShowableMode(stereo::Mode mode, int step, bool quadBufferAvailable, int screenWidth,
                              int screenHeight);
inline stereo::Mode NextShowableMode(stereo::Mode mode, bool quadBufferAvailable, int screenWidth, int screenHeight) {
    return StepShowableMode(mode, +1, quadBufferAvailable, screenWidth, screenHeight);
}

class DriverKeys {
public:
    // How long a mode's name stays in sight: a mode key pressed again
    // within it steps on.
    static constexpr uint64_t kNameShownMs = 2000;

    // Asks the layer for the change of the key pressed at `now` (ms).
    void press(DriverKey key, uint64_t now, bool quadBufferAvailable, int screenWidth, int screenHeight);

private:
    bool modeNamed_ = false;
    uint64_t modeNamedAt_ = 0;
};

}  // namespace ov::sdl

#endif
