/*
 * Turns presses of the stereo driver's keys into requests to the input layer. A mode key hands
 * over a function that picks the new mode from the current one, walking the mode list through
 * StepShowableMode; the other keys call the layer directly. What lasts between presses is whether
 * a mode was named and when.
 */
#include "platform/device/sdl/driver_keys.h"

#include "platform/device/input.h"

namespace ov::sdl {

stereo::Mode StepShowableMode(stereo::Mode mode, int step, bool quadBufferAvailable, int screenWidth,
                              int screenHeight) {
    stereo::Mode next = mode;
    for (int guard = 0; guard < 64; ++guard) {
        next = step < 0 ? stereo::PreviousMode(next) : stereo::NextMode(next);
        // Tested before the filters, so a full circle ends with the mode unchanged even when that
        // mode could not be shown itself.
        if (next == mode) return mode;
        if (next == stereo::Mode::None) continue;
        if (next == stereo::Mode::QuadBuffer && !quadBufferAvailable) continue;
        if (!stereo::ScreenSuitsMode(next, screenWidth, screenHeight)) continue;
        return next;
    }
    return mode;
}

void DriverKeys::press(DriverKey key, uint64_t now, bool quadBufferAvailable, int screenWidth, int screenHeight) {
    switch (key) {
    case DriverKey::NextMode:
    case DriverKey::PreviousMode: {
        // The first press says where the list stands; only a press while
        // that is still in sight moves on.
        const bool inSight = modeNamed_ && now - modeNamedAt_ < kNameShownMs;
        modeNamed_ = true;
        modeNamedAt_ = now;
        const int step = key == DriverKey::NextMode ? +1 : -1;
        // Returning `current` steps nowhere. Named at 1000 ms, a press at 2999 steps on, while one
        // at 3000 only names again.
        input::StepStereoMode([=](stereo::Mode current) {
            return inSight ? StepShowableMode(current, step, quadBufferAvailable, screenWidth, screenHeight) : current;
        });
        break;
    }
    case DriverKey::SwapEyes:
        // The next mode key starts over by naming the mode.
        modeNamed_ = false;
        input::ExchangeEyes();
        break;
    case DriverKey::SwitchResolution:
        modeNamed_ = false;
        input::SwitchResolution();
        break;
    case DriverKey::DepthApart:
    case DriverKey::DepthTogether:
    case DriverKey::DepthNone:
        modeNamed_ = false;
        input::ShiftDepth(key == DriverKey::DepthApart ? +1 : key == DriverKey::DepthTogether ? -1 : 0);
        break;
    case DriverKey::None:
        break;
    }
}

}  // namespace ov::sdl
