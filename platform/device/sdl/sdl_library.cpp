/*
 * Fills a table of SDL entry points at run time with dlopen and dlsym. The table is built in a
 * local copy and published together with its handle once complete, so callers never see it half
 * resolved. Later lookups by name go through that same handle.
 */
#define OV_SDL_LIBRARY_ITSELF
#include "platform/device/sdl/sdl_library.h"

#include <dlfcn.h>

namespace ov::sdl {
namespace {

SdlLibrary g_library;
void* g_handle = nullptr;

}  // namespace

bool LoadSdlLibrary() {
    static bool loaded = false;
    if (loaded) return true;
    // The library's run-time name, the one its development files link to.
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    SdlLibrary table;
    bool complete = true;
#define OV_SDL_FUNCTION(name)                                                  \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(handle, #name)); \
    complete = complete && table.name;
#include "platform/device/sdl/sdl_functions.inc"
#undef OV_SDL_FUNCTION
    // No success is recorded here, so the next call tries the load again.
    if (!complete) {
        dlclose(handle);
        return false;
    }
    g_library = table;
    g_handle = handle;
    loaded = true;
    return true;
}

const SdlLibrary& Sdl() { return g_library; }

void* SdlFunction(const char* name) { return g_handle ? dlsym(g_handle, name) : nullptr; }

}  // namespace ov::sdl
