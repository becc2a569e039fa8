// Stereo display: DirectDraw set-up and release, presentation, error texts.
#ifndef VIEWER_DISPLAY_DISPLAY_H
#define VIEWER_DISPLAY_DISPLAY_H

#include "platform/ddraw.h"
#include "platform/win32.h"

typedef struct DisplayStateTag {
    IDirectDraw4* directDraw;
    IDirectDrawSurface4* frontSurface;
    IDirectDrawSurface4* backSurface;
    IDirectDrawSurface4* pendingPicture;
} DisplayStateRecord;

extern DisplayStateRecord DisplayState;

HRESULT InitDisplay(HWND mainWindow, IDirectDraw** firstInterface);
HRESULT ShowFatalError(HWND window, HRESULT result, const char* text, ...);
void ReleaseDisplay(void);

void BlitCurPic(void);
void LoadCurrentPicture(void);
int LoadFirstPicture(void);
void PrepareNoPictureScreen(void);

const char* DDErrorText(HRESULT result);

#endif
