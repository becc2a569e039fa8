/*
 * Takes the screen exclusively, sets 640 x 480 at 16 bits and creates the pair of surfaces that
 * hold the two eyes' pictures. InitDisplay fills DisplayState step by step; a failing step goes
 * through ShowFatalError, which releases what DisplayState holds, shows the text and destroys the
 * window. ReleaseDisplay clears the pointers it releases, so a second call does nothing.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "display/display.h"

DisplayStateRecord DisplayState;

#define FATAL_TEXT_SIZE 128

HRESULT InitDisplay(HWND mainWindow, IDirectDraw** firstInterface) {
    *firstInterface = NULL;
    // This first reference stays with the caller; ReleaseDisplay gives back only the IDirectDraw4
    // obtained from it below.
    HRESULT result = DirectDrawCreate(NULL, firstInterface, NULL);
    if (result != DD_OK) return ShowFatalError(mainWindow, result, "DirectDrawCreate FAILED");

    result = (*firstInterface)->QueryInterface(&IID_IDirectDraw4, (void**)&DisplayState.directDraw);
    if (result != DD_OK) return ShowFatalError(mainWindow, result, "QueryInterface FAILED");

    // Has to come before CreateSurface, since DirectDraw grants a flipping primary chain only to a
    // window with exclusive full-screen access.
    result = DisplayState.directDraw->SetCooperativeLevel(mainWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    if (result != DD_OK) return ShowFatalError(mainWindow, result, "SetCooperativeLevel FAILED");

    result = DisplayState.directDraw->SetDisplayMode(DISPLAY_WIDTH, DISPLAY_HEIGHT, DISPLAY_BITS, 0, 0);
    if (result != DD_OK) return ShowFatalError(mainWindow, result, "SetDisplayMode FAILED");

    // The stereo driver shows the front surface to the left eye and the back
    // surface to the right; the chain is never flipped.
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_PRIMARYSURFACELEFT | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    result = DisplayState.directDraw->CreateSurface(&desc, &DisplayState.frontSurface, NULL);
    if (result != DD_OK) return ShowFatalError(mainWindow, result, "CreateSurface FAILED");

    DDSCAPS2 caps;
    memset(&caps, 0, sizeof caps);
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    result = DisplayState.frontSurface->GetAttachedSurface(&caps, &DisplayState.backSurface);
    if (result != DD_OK) return ShowFatalError(mainWindow, result, "GetAttachedSurface FAILED");

    return DD_OK;
}

HRESULT ShowFatalError(HWND window, HRESULT result, const char* text, ...) {
    char message[FATAL_TEXT_SIZE];
    va_list arguments;
    va_start(arguments, text);
    // Longer texts are cut to 127 characters and still end in a terminator.
    vsnprintf(message, sizeof message, text, arguments);
    va_end(arguments);

    // The full-screen surfaces go before the box opens, and the window, as the box's owner, only
    // after it has closed. The result is passed through so that a caller can return it directly.
    ReleaseDisplay();
    MessageBoxA(window, message, VIEWER_TITLE, MB_OK);
    DestroyWindow(window);
    return result;
}

void ReleaseDisplay(void) {
    if (DisplayState.directDraw == NULL) return;
    // The back surface belongs to the chain and goes with the front surface.
    if (DisplayState.frontSurface != NULL) {
        DisplayState.frontSurface->Release();
        DisplayState.frontSurface = NULL;
        DisplayState.backSurface = NULL;
    }
    DisplayState.directDraw->Release();
    DisplayState.directDraw = NULL;
}
