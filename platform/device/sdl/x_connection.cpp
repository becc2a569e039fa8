/*
 * Reaches through an SDL window to the X11 display and window beneath it, to get the connection's
 * descriptor, request full screen or read the refresh count. Each of these starts with X11Info and
 * gives -1, false or null when it fails, as does a build without SDL's X11 driver.
 */
#include "platform/device/sdl/x_connection.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace ov::sdl {
namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
    // Resolved here: its declaration needs the X headers, which the rest of
    // the device keeps out.
    const auto getInfo = reinterpret_cast<decltype(&::SDL_GetWindowWMInfo)>(Library().function("SDL_GetWindowWMInfo"));
    // SDL reads this version to learn which struct layout the caller was built with, so it must be
    // set before the call.
    SDL_VERSION(&info->version);
    // The subsystem check must pass before a caller reads info.x11, which is one member of a
    // union.
    return window && getInfo && getInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

}  // namespace
}  // namespace ov::sdl

#if defined(SDL_VIDEO_DRIVER_X11)
namespace ov::x11 {

// clang-format off
#define OV_X11_FUNCTIONS(F) \
    F(XChangeProperty)      \
    F(XInternAtom)
// clang-format on

OV_X11_FUNCTIONS(OV_LIBRARY_POINTER)

// Already mapped by SDL's X11 video: opening it again costs nothing.
const SystemLibrary& Library() {
    static const SystemLibrary* library = new SystemLibrary("libX11.so.6", {OV_X11_FUNCTIONS(OV_LIBRARY_ENTRY)});
    return *library;
}

}  // namespace ov::x11
#endif

namespace ov::sdl {

int XConnectionOf(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (X11Info(window, &info) && info.info.x11.display) return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

bool AskForFullScreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info) || !info.info.x11.display || !x11::Library().loaded()) return false;
    Display* display = info.info.x11.display;
    Atom fullScreen = x11::XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    // Format 32 means an array of C longs to Xlib, which is what an Atom is, even where a long has
    // 64 bits. PropModeReplace leaves this one state as the whole list.
    x11::XChangeProperty(display, info.info.x11.window, x11::XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                         PropModeReplace, reinterpret_cast<unsigned char*>(&fullScreen), 1);
    return true;
#else
    (void)window;
    return false;
#endif
}

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Borrows the display and drawable, so it must go before the window does: VsyncOutput::hide()
// resets it ahead of CloseGlWindow.
class GlxMsc : public stereo::RefreshSource {
public:
    using GetSyncValues = Bool (*)(Display*, XID, int64_t*, int64_t*, int64_t*);
    GlxMsc(Display* display, XID drawable, GetSyncValues get) : display_(display), drawable_(drawable), get_(get) {}
    bool count(int64_t* refresh) override {
        int64_t ust = 0, msc = 0, sbc = 0;
        if (!get_(display_, drawable_, &ust, &msc, &sbc)) return false;
        *refresh = msc;
        return true;
    }

private:
    Display* display_;
    XID drawable_;
    GetSyncValues get_;
};
#endif

}  // namespace

std::unique_ptr<stereo::RefreshSource> GlxRefreshSource(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Info(window, &info) || !info.info.x11.display) return nullptr;
    const auto get = reinterpret_cast<GlxMsc::GetSyncValues>(SDL_GL_GetProcAddress("glXGetSyncValuesOML"));
    // A non-null pointer does not prove support, since GLX may return one for a function it lacks;
    // hence the trial read below.
    if (!get) return nullptr;
    auto source = std::make_unique<GlxMsc>(info.info.x11.display, info.info.x11.window, get);
    // A GL without the extension answers no read at all.
    int64_t first = 0;
    if (!source->count(&first)) return nullptr;
    return source;
#else
    (void)window;
    return nullptr;
#endif
}

}  // namespace ov::sdl
