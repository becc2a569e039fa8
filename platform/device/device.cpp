#include "platform/device/device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/device/headless/headless_device.h"
#ifdef OCULVIEW_HAVE_SDL
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <vector>

#include "platform/device/sdl_factory.h"
#endif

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
    static DeviceSlot* slot = new DeviceSlot;
    return *slot;
}

#ifdef OCULVIEW_HAVE_SDL
// The folder of the program's real file, links resolved: a link to the
// viewer in a pictures folder still finds the module beside its target.
std::string RealProgramFolder() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return std::string();
        if (size_t(length) < buffer.size()) {
            std::string path(buffer.data(), size_t(length));
            return path.substr(0, path.rfind('/') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Loads the sdl device's module, and SDL with it, from beside the program
// only: never from the current folder or a path the environment names, as
// its code is run. Null with `why` set when the module or a library it needs
// cannot be loaded; null with `why` empty when SDL finds no display.
std::unique_ptr<Device> LoadSdlDevice(std::string* why) {
    const std::string folder = RealProgramFolder();
    if (folder.empty()) {
        *why = "the program's own file cannot be found";
        return nullptr;
    }
    const std::string path = folder + kSdlModuleName;
    // Never closed: SDL's exit handlers and threads run from it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        *why = error ? error : path + ": cannot be loaded";
        return nullptr;
    }
    auto entry = reinterpret_cast<SdlModuleEntry>(dlsym(module, kSdlModuleEntry));
    if (!entry) {
        *why = path + ": no " + kSdlModuleEntry;
        return nullptr;
    }
    return std::unique_ptr<Device>(entry());
}
#endif

std::unique_ptr<Device> MakeDevice() {
    const char* name = std::getenv("OCULVIEW_DEVICE");
    if (!name || !*name || std::strcmp(name, "sdl") == 0) {
#ifdef OCULVIEW_HAVE_SDL
        std::string why;
        std::unique_ptr<Device> device = LoadSdlDevice(&why);
        if (!device && why.empty())
            std::fprintf(stderr, "oculview: cannot open a display; set OCULVIEW_DEVICE=headless to run without one\n");
        else if (!device)
            std::fprintf(stderr,
                         "oculview: cannot open a display (%s); set OCULVIEW_DEVICE=headless to run without one\n",
                         why.c_str());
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
