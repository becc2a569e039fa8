// The OpenGL side shared by the outputs that present through it (stereo
// quad buffers, and frame-sequential presents on the vertical blank): a
// full-screen GL window and the few GL 1.4 calls they make, fetched through
// SDL so that the layer links no GL library of its own.
#ifndef PLATFORM_DEVICE_SDL_GL_WINDOW_H
#define PLATFORM_DEVICE_SDL_GL_WINDOW_H

#include "platform/device/sdl/sdl_library.h"

#include "platform/win32.h"

namespace ov::sdl {

constexpr unsigned kGlBackLeft = 0x0402;
constexpr unsigned kGlBackRight = 0x0403;
constexpr unsigned kGlColorBufferBit = 0x4000;
constexpr unsigned kGlBgra = 0x80E1;
constexpr unsigned kGlUnsignedByte = 0x1401;
constexpr unsigned kGlUnpackRowLength = 0x0CF2;

struct GlCalls {
    void (*drawBuffer)(unsigned) = nullptr;
    void (*clearColor)(float, float, float, float) = nullptr;
    void (*clear)(unsigned) = nullptr;
    void (*viewport)(int, int, int, int) = nullptr;
    void (*windowPos2i)(int, int) = nullptr;
    void (*drawPixels)(int, int, unsigned, unsigned, const void*) = nullptr;
    void (*pixelZoom)(float, float) = nullptr;
    void (*pixelStorei)(unsigned, int) = nullptr;
};

// The calls of the current context's GL; null where one is missing.
const GlCalls* LoadGlCalls();

// A double-buffered GL window at `rect` (a stereo visual where asked) and
// its context, made current; false, with nothing kept, where the GL cannot
// give them.
bool OpenGlWindow(const RECT& rect, bool stereo, Uint32 extraFlags, SDL_Window** window, SDL_GLContext* context);
void CloseGlWindow(SDL_Window** window, SDL_GLContext* context);

}  // namespace ov::sdl

#endif
