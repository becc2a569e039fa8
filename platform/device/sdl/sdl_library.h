// SDL, loaded only when the sdl device is made: a run on the headless device
// maps no SDL library (nor X's, nor the sound server's) at all. Every file of
// the sdl device includes this in place of <SDL.h>; its SDL calls then go
// through the table resolved from the library.
#ifndef PLATFORM_DEVICE_SDL_SDL_LIBRARY_H
#define PLATFORM_DEVICE_SDL_SDL_LIBRARY_H

#include <SDL.h>

namespace ov::sdl {

struct SdlLibrary {
#define OV_SDL_FUNCTION(name) decltype(&::name) name = nullptr;
#include "platform/device/sdl/sdl_functions.inc"
#undef OV_SDL_FUNCTION
};

// Loads SDL and resolves every function of the table; false, with nothing
// kept loaded, where the library or one of its functions is missing.
bool LoadSdlLibrary();

// The table; only after LoadSdlLibrary succeeded.
const SdlLibrary& Sdl();

// Another function of the loaded library, by name (one whose declaration
// needs headers the table keeps out); null where there is none.
void* SdlFunction(const char* name);

}  // namespace ov::sdl

#ifndef OV_SDL_LIBRARY_ITSELF
#include "platform/device/sdl/sdl_function_macros.inc"
#endif

#endif
