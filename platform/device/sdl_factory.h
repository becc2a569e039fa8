// The sdl device's constructor, for the device factory. Built only where
// SDL2 is present (OCULVIEW_HAVE_SDL).
#ifndef PLATFORM_DEVICE_SDL_FACTORY_H
#define PLATFORM_DEVICE_SDL_FACTORY_H

#include <memory>
#include <string>

#include "platform/device/device.h"

namespace ov {

// Opens the real display; null when there is none to open, with the reason
// in *reason where it is known (SDL itself missing). It writes nothing: the
// factory reports the failure in its one line.
std::unique_ptr<Device> CreateSdlDevice(std::string* reason);

}  // namespace ov

#endif
