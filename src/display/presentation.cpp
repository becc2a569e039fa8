/*
 * Splits side-by-side stereo pictures into halves, the left for the front surface and the right
 * for the back surface. The picture waits in DisplayState.pendingPicture, and BlitCurPic uses it
 * up by drawing, releasing and clearing it. LoadCurrentPicture draws at once, while
 * LoadFirstPicture and PrepareNoPictureScreen leave the picture pending. BlitCurPic needs a
 * pending picture and both surfaces from InitDisplay.
 */
#include <string.h>

#include "display/display.h"

static const char NoPictureText[] = "No bitmap-file found!";
// Where the text stands in each eye's half of the no-picture screen.
static const int NoPictureTextX = 300;
static const int NoPictureTextY = 230;

void BlitCurPic(void) {
    OutputDebugStringA("BlitCurPic\n");

    IDirectDrawSurface4* picture = DisplayState.pendingPicture;
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
    picture->GetSurfaceDesc(&desc);
    // A picture 1281 wide gives 640: columns 0 to 639 go left, 640 to 1279 go right, and column
    // 1280 is dropped.
    DWORD half = desc.dwWidth / 2;

    // An odd width leaves its last column to neither eye.
    RECT left = {0, 0, (LONG)half, (LONG)desc.dwHeight};
    RECT right = {(LONG)half, 0, (LONG)(2 * half), (LONG)desc.dwHeight};
    // Without a target rectangle the half is stretched or shrunk to fill the whole surface.
    DisplayState.frontSurface->Blt(NULL, picture, &left, DDBLT_WAIT, NULL);
    DisplayState.backSurface->Blt(NULL, picture, &right, DDBLT_WAIT, NULL);

    picture->Release();
    DisplayState.pendingPicture = NULL;
    OutputDebugStringA("BlitCurPic done\n");
}

void LoadCurrentPicture(void) {
    // A picture still waiting is released first, or its reference would be lost when the pointer
    // is overwritten.
    if (DisplayState.pendingPicture != NULL) {
        DisplayState.pendingPicture->Release();
        DisplayState.pendingPicture = NULL;
    }
    DisplayState.pendingPicture = DDLoadBitmap(DisplayState.directDraw, PictureList.entries[PictureList.current], 0, 0);
    if (DisplayState.pendingPicture != NULL)
        BlitCurPic();
    else
        OutputDebugStringA("Can't load bitmap\n");
}

// On failure the main window has already been destroyed by the time 0 is returned.
int LoadFirstPicture(void) {
    DisplayState.pendingPicture = DDLoadBitmap(DisplayState.directDraw, PictureList.entries[0], 0, 0);
    if (DisplayState.pendingPicture != NULL) return 1;
    ShowFatalError(MainWindow, 0, "DDLoadBitmap FAILED");
    return 0;
}

void PrepareNoPictureScreen(void) {
    // Twice the display's width: the first paint copies each half one to one.
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = 2 * DISPLAY_WIDTH;
    desc.dwHeight = DISPLAY_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
    if (DisplayState.directDraw->CreateSurface(&desc, &DisplayState.pendingPicture, NULL) != DD_OK) {
        DisplayState.pendingPicture = NULL;
        return;
    }

    DDBLTFX fx;
    memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0;
    DisplayState.pendingPicture->Blt(NULL, NULL, NULL, DDBLT_COLORFILL | DDBLT_WAIT, &fx);

    HDC dc = NULL;
    // If no DC can be had, the plain black picture stays pending without its text.
    if (DisplayState.pendingPicture->GetDC(&dc) != DD_OK) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    int length = (int)(sizeof NoPictureText - 1);
    TextOutA(dc, NoPictureTextX, NoPictureTextY, NoPictureText, length);
    // Drawn at 640 + 300 = 940, which is 300 within the right half, so both eyes see the text at
    // the same place.
    TextOutA(dc, DISPLAY_WIDTH + NoPictureTextX, NoPictureTextY, NoPictureText, length);
    DisplayState.pendingPicture->ReleaseDC(dc);
}
