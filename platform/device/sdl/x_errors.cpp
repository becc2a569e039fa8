#include "platform/device/sdl/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace ov::sdl {
namespace {

XErrorHandler g_default = nullptr;

int DropStaleWindowEvent(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return g_default ? g_default(display, error) : 0;
}

}  // namespace

void DropStaleWindowEventErrors() {
    static bool done = false;
    if (done) return;
    done = true;
    // The same library SDL loads for X11 video; the layer does not link it,
    // and this handle stays open so that the handler's library stays too.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY);
    if (!x11) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
    if (!set) return;
    // Setting none installs the default, which the next call then returns.
    set(nullptr);
    g_default = set(DropStaleWindowEvent);
}

}  // namespace ov::sdl
