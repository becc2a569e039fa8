// The devices' constructors, for the device slot, which knows the devices by
// these alone.
#ifndef PLATFORM_DEVICE_DEVICE_MAKERS_H
#define PLATFORM_DEVICE_DEVICE_MAKERS_H

#include <memory>
#include <string>

#include "platform/device/device.h"

namespace ov {

// The headless device, from the environment. A script that cannot be read
// or parsed ends the process with kScriptErrorStatus and a message naming
// the variable, the path and, for a bad command, the line. Only a regular
// file of at most kMaxScriptBytes is read, and opening it never waits.
std::unique_ptr<Device> CreateHeadlessDevice();
// The same desktop, never scripted.
std::unique_ptr<Device> CreateUnscriptedHeadlessDevice();

// The sdl device, built only where SDL2 is present (OCULVIEW_HAVE_SDL). It
// opens the real display; null when there is none to open, with the reason
// in *reason where it is known (SDL itself missing). It writes nothing: the
// slot reports the failure in its one line.
std::unique_ptr<Device> CreateSdlDevice(std::string* reason);

}  // namespace ov

#endif
