// The sdl device's constructor. It lives in a module of its own, loaded
// beside the program only when the sdl device is chosen, so that a headless
// run loads no SDL library. Built only where SDL2 is present
// (OCULVIEW_HAVE_SDL).
#ifndef PLATFORM_DEVICE_SDL_FACTORY_H
#define PLATFORM_DEVICE_SDL_FACTORY_H

#include <memory>

#include "platform/device/device.h"

namespace ov {

// The module's file name, in the folder of the program's real file.
constexpr const char* kSdlModuleName = "oculview-sdl.so";
// Its entry point: OculViewCreateSdlDevice, which hands over the device
// CreateSdlDevice made (null when it made none).
constexpr const char* kSdlModuleEntry = "OculViewCreateSdlDevice";
using SdlModuleEntry = Device* (*)();

// Opens the real display; null when there is none to open. It writes
// nothing: the factory reports the failure in its one line.
std::unique_ptr<Device> CreateSdlDevice();

}  // namespace ov

#endif
