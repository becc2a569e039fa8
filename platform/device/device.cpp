#include "platform/device/device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/device/device_makers.h"
#include "platform/stereo/stereo.h"
#include "platform/trace/trace.h"

namespace ov {
namespace {

struct DeviceSlot {
    std::unique_ptr<Device> owned;
    bool made = false;
    Device* testDevice = nullptr;
    // Stands in for a missing device so that late callers (metrics, the
    // clock) keep working while the program reports its failed window.
    std::unique_ptr<Device> fallback;
};

// Never destroyed: exit handlers (the trace's `exit` line) still read the
// clock after static destructors have run.
DeviceSlot& Slot() {
    static DeviceSlot* slot = [] {
        SetTraceClock(Now);
        return new DeviceSlot;
    }();
    return *slot;
}

std::unique_ptr<Device> MakeDevice() {
    const char* name = std::getenv("OCULVIEW_DEVICE");
    if (!name || !*name || std::strcmp(name, "sdl") == 0) {
#ifdef OCULVIEW_HAVE_SDL
        // A misspelt stereo mode is refused before any window shows.
        stereo::CurrentMode();
        std::string reason;
        std::unique_ptr<Device> device = CreateSdlDevice(&reason);
        if (!device)
            std::fprintf(stderr,
                         "oculview: cannot open a display%s%s; set OCULVIEW_DEVICE=headless to run without one\n",
                         reason.empty() ? "" : ": ", reason.c_str());
        return device;
#else
        std::fprintf(stderr,
                     "oculview: this build has no display device (built without SDL2); set "
                     "OCULVIEW_DEVICE=headless to run without a display\n");
        return nullptr;
#endif
    }
    if (std::strcmp(name, "headless") == 0) return CreateHeadlessDevice();
    std::fprintf(stderr, "oculview: unknown OCULVIEW_DEVICE '%s': use OCULVIEW_DEVICE=headless or sdl\n", name);
    return nullptr;
}

}  // namespace

Device* GetDeviceOrNull() {
    DeviceSlot& slot = Slot();
    if (slot.testDevice) return slot.testDevice;
    if (!slot.made) {
        slot.made = true;  // a failure is reported once, not at every call
        slot.owned = MakeDevice();
    }
    return slot.owned.get();
}

Device& GetDevice() {
    if (Device* device = GetDeviceOrNull()) return *device;
    DeviceSlot& slot = Slot();
    if (!slot.fallback) slot.fallback = CreateUnscriptedHeadlessDevice();
    return *slot.fallback;
}

bool DeviceUnavailable() {
    const DeviceSlot& slot = Slot();
    return !slot.testDevice && slot.made && !slot.owned;
}

uint64_t Now() {
    DeviceSlot& slot = Slot();
    if (slot.testDevice) return slot.testDevice->now();
    if (slot.owned) return slot.owned->now();
    if (slot.fallback) return slot.fallback->now();
    return 0;
}

void SetDeviceForTesting(Device* device) {
    DeviceSlot& slot = Slot();
    slot.testDevice = device;
    if (!device) {
        slot.owned.reset();
        slot.fallback.reset();
        slot.made = false;
    }
}

}  // namespace ov
