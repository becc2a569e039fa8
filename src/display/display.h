// Stereo display: DirectDraw set-up and release, presentation, error texts.
#ifndef VIEWER_DISPLAY_DISPLAY_H
#define VIEWER_DISPLAY_DISPLAY_H

#include "platform/ddraw.h"
#include "platform/win32.h"
#include "viewer_shared.h"

// The display mode the stereo driver works in.
#define DISPLAY_WIDTH 640
#define DISPLAY_HEIGHT 480
#define DISPLAY_BITS 16

HRESULT ShowFatalError(HWND window, HRESULT result, const char* text, ...);

#endif
