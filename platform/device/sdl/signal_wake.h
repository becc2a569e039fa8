// A descriptor that becomes readable when SIGINT or SIGTERM arrives, so
// that a wait on the X connection without a timeout still ends for them.
// SDL's own handlers (which turn the signals into SDL_QUIT at the next pump)
// stay in place and run after ours, on whichever thread the signal lands.
#ifndef PLATFORM_DEVICE_SDL_SIGNAL_WAKE_H
#define PLATFORM_DEVICE_SDL_SIGNAL_WAKE_H

namespace ov::sdl {

// Puts the wake in front of the handlers installed now; once a process.
// The descriptor to wait on, -1 where none could be made.
int InstallSignalWake();

// Empties the descriptor after a wake.
void DrainSignalWake();

}  // namespace ov::sdl

#endif
