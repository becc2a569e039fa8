// The sdl device module's one entry point, looked up by the device factory
// once it has loaded the module.
#include "platform/device/sdl_factory.h"

extern "C" __attribute__((visibility("default"))) ov::Device* OculViewCreateSdlDevice() {
    return ov::CreateSdlDevice().release();
}
