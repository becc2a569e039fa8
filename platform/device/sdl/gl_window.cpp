/*
 * Opens and closes borderless OpenGL windows and looks up the GL entry points used to draw in
 * them. OpenGlWindow counts as successful only when window, context, any stereo asked for and the
 * whole call table are there; otherwise it takes back what it made.
 */
#include "platform/device/sdl/gl_window.h"

#include <type_traits>

#include "platform/device/sdl/pinned_libraries.h"

namespace ov::sdl {

const GlCalls* LoadGlCalls() {
    // GLX hands out the same entry points for every context.
    static GlCalls gl;
    // Set only after a complete lookup, so a failed one is tried again at the next call.
    static bool loaded = false;
    if (loaded) return &gl;
    auto get = [](auto* slot, const char* name) {
        *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(SDL_GL_GetProcAddress(name));
        return *slot != nullptr;
    };
    const bool all = get(&gl.drawBuffer, "glDrawBuffer") && get(&gl.clearColor, "glClearColor") &&
                     get(&gl.clear, "glClear") && get(&gl.viewport, "glViewport") &&
                     get(&gl.windowPos2i, "glWindowPos2i") && get(&gl.drawPixels, "glDrawPixels") &&
                     get(&gl.pixelZoom, "glPixelZoom") && get(&gl.pixelStorei, "glPixelStorei");
    loaded = all;
    return all ? &gl : nullptr;
}

bool OpenGlWindow(const RECT& rect, bool stereo, Uint32 extraFlags, SDL_Window** window, SDL_GLContext* context) {
    // SDL keeps these attributes for every later GL window, so they are reset before use and again
    // once this window exists.
    SDL_GL_ResetAttributes();
    if (stereo) SDL_GL_SetAttribute(SDL_GL_STEREO, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    *window = SDL_CreateWindow("", rect.left, rect.top, w > 0 ? w : 1, h > 0 ? h : 1,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | extraFlags);
    SDL_GL_ResetAttributes();
    if (!*window) {
        PinLoadedLibraries();
        return false;
    }
    *context = SDL_GL_CreateContext(*window);
    PinLoadedLibraries();
    int stereoGiven = 0;
    // A context can come without the stereo asked for, so the attribute is read back from it.
    if (!*context || (stereo && (SDL_GL_GetAttribute(SDL_GL_STEREO, &stereoGiven) != 0 || !stereoGiven)) ||
        !LoadGlCalls()) {
        CloseGlWindow(window, context);
        return false;
    }
    return true;
}

// The context goes before its window. Both pointers are nulled, so closing twice, or after a
// half-finished open, does nothing more.
void CloseGlWindow(SDL_Window** window, SDL_GLContext* context) {
    if (*context) SDL_GL_DeleteContext(*context);
    if (*window) SDL_DestroyWindow(*window);
    *context = nullptr;
    *window = nullptr;
}

}  // namespace ov::sdl
