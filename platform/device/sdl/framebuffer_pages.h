// The pages of a window's new framebuffer, faulted in before it is drawn.
#ifndef PLATFORM_DEVICE_SDL_FRAMEBUFFER_PAGES_H
#define PLATFORM_DEVICE_SDL_FRAMEBUFFER_PAGES_H

#include <cstddef>

namespace ov::sdl {

// A full-screen framebuffer is shared memory the X server has just made:
// drawn into, each of its two thousand pages costs a fault on the way, as
// long as the first frame's whole composition. Faulted in here by the
// worker pool's threads at once, and without a trap each, they cost a third
// of that. Where the system cannot fault pages in ahead (a kernel before
// 5.14), nothing is done and the drawing faults them in as before.
void FaultInPages(void* start, size_t bytes);

}  // namespace ov::sdl

#endif
