// SDL, loaded only when the sdl device is made: a run on the headless device
// maps no SDL library (nor X's, nor the sound server's) at all. Every file of
// the sdl device includes this in place of <SDL.h>; its SDL calls, made in
// this namespace, then go through the pointers resolved from the library.
#ifndef PLATFORM_DEVICE_SDL_SDL_LIBRARY_H
#define PLATFORM_DEVICE_SDL_SDL_LIBRARY_H

#include <SDL.h>

#include "platform/kernel/system_library.h"

namespace ov::sdl {

// clang-format off
#define OV_SDL_FUNCTIONS(F)      \
    F(SDL_ClearQueuedAudio)      \
    F(SDL_CloseAudioDevice)      \
    F(SDL_ConvertPixels)         \
    F(SDL_CreateSystemCursor)    \
    F(SDL_CreateWindow)          \
    F(SDL_DestroyWindow)         \
    F(SDL_GL_CreateContext)      \
    F(SDL_GL_DeleteContext)      \
    F(SDL_GL_GetAttribute)       \
    F(SDL_GL_GetProcAddress)     \
    F(SDL_GL_MakeCurrent)        \
    F(SDL_GL_ResetAttributes)    \
    F(SDL_GL_SetAttribute)       \
    F(SDL_GL_SetSwapInterval)    \
    F(SDL_GL_SwapWindow)         \
    F(SDL_GetCurrentDisplayMode) \
    F(SDL_GetDisplayBounds)      \
    F(SDL_GetDisplayDPI)         \
    F(SDL_GetNumVideoDisplays)   \
    F(SDL_GetWindowFromID)       \
    F(SDL_GetWindowID)           \
    F(SDL_GetWindowSurface)      \
    F(SDL_HideWindow)            \
    F(SDL_InitSubSystem)         \
    F(SDL_OpenAudioDevice)       \
    F(SDL_PauseAudioDevice)      \
    F(SDL_PollEvent)             \
    F(SDL_QueueAudio)            \
    F(SDL_Quit)                  \
    F(SDL_QuitSubSystem)         \
    F(SDL_RaiseWindow)           \
    F(SDL_SetCursor)             \
    F(SDL_SetHint)               \
    F(SDL_SetWindowInputFocus)   \
    F(SDL_SetWindowModalFor)     \
    F(SDL_SetWindowPosition)     \
    F(SDL_SetWindowSize)         \
    F(SDL_SetWindowTitle)        \
    F(SDL_ShowCursor)            \
    F(SDL_ShowWindow)            \
    F(SDL_StopTextInput)         \
    F(SDL_UpdateWindowSurface)   \
    F(SDL_WaitEventTimeout)
// clang-format on

OV_SYSTEM_LIBRARY(Library, "libSDL2-2.0.so.0", OV_SDL_FUNCTIONS)

}  // namespace ov::sdl

#endif
