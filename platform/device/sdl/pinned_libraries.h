// Keeps every shared object that is mapped now mapped until the process
// ends.
#ifndef PLATFORM_DEVICE_SDL_PINNED_LIBRARIES_H
#define PLATFORM_DEVICE_SDL_PINNED_LIBRARIES_H

namespace ov::sdl {

// Called right after an attempt at OpenGL: SDL unloads the GL library with
// its last GL window, and the driver it pulled in (a DRI module and its
// dependencies) goes with the display's GL state. A block such a driver
// never frees is then reported at exit by the leak checker from an
// "<unknown module>", which no suppression can name. Pinned, it stays
// mapped, so a report names the library it comes from, and a GL set up
// again later does not load the whole driver a second time.
void PinLoadedLibraries();

}  // namespace ov::sdl

#endif
