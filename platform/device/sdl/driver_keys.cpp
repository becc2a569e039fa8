#include "platform/device/sdl/driver_keys.h"

#include "platform/stereo/output_resolution.h"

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

std::string ApplyDriverKey(DriverKey key, bool quadBufferAvailable, int screenWidth, int screenHeight) {
    switch (key) {
    case DriverKey::NextMode: {
        stereo::Mode next = NextShowableMode(stereo::CurrentMode(), quadBufferAvailable, screenWidth, screenHeight);
        stereo::SetCurrentMode(next);
        return stereo::ModeName(next);
    }
    case DriverKey::SwapEyes:
        stereo::SetEyesSwapped(!stereo::EyesSwapped());
        return stereo::EyesSwapped() ? "eyes swapped" : "eyes not swapped";
    case DriverKey::SwitchResolution: {
        const bool native = stereo::CurrentResolution() == stereo::Resolution::Native;
        stereo::SetCurrentResolution(native ? stereo::Resolution::Mode : stereo::Resolution::Native);
        return native ? "resolution of the display mode" : "native resolution";
    }
    case DriverKey::None:
        break;
    }
    return std::string();
}

}  // namespace ov::sdl
