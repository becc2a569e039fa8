// X protocol errors that SDL's own event wake-up causes, kept from ending
// the program.
#ifndef PLATFORM_DEVICE_SDL_X_ERRORS_H
#define PLATFORM_DEVICE_SDL_X_ERRORS_H

namespace ov::sdl {

// SDL wakes its own wait for events by sending an event to one of its
// windows over a second connection to the X server, and the server may take
// that request only after the window has been destroyed over the first one.
// The BadWindow error then surfaces when SDL closes that connection at exit,
// and Xlib's default handler would end the process with status 1 for it.
//
// To be called before SDL opens X11 video: SDL keeps the handler it finds
// and puts it back just before it closes its connections, so the handler
// must be in place first. It drops a BadWindow from sending an event (the
// layer sends none itself, and an event for a window that is gone has no one
// to reach) and hands every other error to Xlib's default handler. Does
// nothing where the X library is not installed.
void DropStaleWindowEventErrors();

}  // namespace ov::sdl

#endif
