#include "platform/device/sdl/driver_keys.h"

#include "platform/device/input.h"

namespace ov::sdl {

stereo::Mode NextShowableMode(stereo::Mode mode, bool quadBufferAvailable, int screenWidth, int screenHeight) {
    stereo::Mode next = mode;
    for (int guard = 0; guard < 64; ++guard) {
        next = stereo::NextMode(next);
        if (next == mode) return mode;
        if (next == stereo::Mode::None) continue;
        if (next == stereo::Mode::QuadBuffer && !quadBufferAvailable) continue;
        if (!stereo::ScreenSuitsMode(next, screenWidth, screenHeight)) continue;
        return next;
    }
    return mode;
}

void ApplyDriverKey(DriverKey key, bool quadBufferAvailable, int screenWidth, int screenHeight) {
    switch (key) {
    case DriverKey::NextMode:
        input::StepStereoMode([=](stereo::Mode current) {
            return NextShowableMode(current, quadBufferAvailable, screenWidth, screenHeight);
        });
        break;
    case DriverKey::SwapEyes:
        input::ExchangeEyes();
        break;
    case DriverKey::SwitchResolution:
        input::SwitchResolution();
        break;
    case DriverKey::None:
        break;
    }
}

}  // namespace ov::sdl
