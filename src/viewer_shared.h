// What the viewer's folders share: the records every folder may read, and the
// calls by which one folder enters another. Everything else a folder declares
// is for that folder alone; no folder includes another folder's header.
#ifndef VIEWER_SHARED_H
#define VIEWER_SHARED_H

#include "platform/ddraw.h"
#include "platform/win32.h"

// The title of the main window and the caption of a fatal start-up error.
#define VIEWER_TITLE "Tavrel Binovue-Screenshot Viewer"

// Both start-up buffers hold 256 bytes; a longer text is refused, never cut.
#define STARTUP_PATH_SIZE 256

typedef struct ViewerFlagsTag {
    int firstRun;
    int slideshow;
    int autoCloseSeconds;
} ViewerFlagsRecord;

typedef struct PictureListTag {
    char** entries;
    int count;
    int current;
    int capacity;
} PictureListRecord;

typedef struct DisplayStateTag {
    IDirectDraw4* directDraw;
    IDirectDrawSurface4* frontSurface;
    IDirectDrawSurface4* backSurface;
    IDirectDrawSurface4* pendingPicture;
} DisplayStateRecord;

extern ViewerFlagsRecord ViewerFlags;
extern PictureListRecord PictureList;
extern DisplayStateRecord DisplayState;
extern HWND MainWindow;
extern char ProgramDirectory[STARTUP_PATH_SIZE];
extern char PicturePath[STARTUP_PATH_SIZE];
// Zero when the program's file name did not fit its buffer or could not be
// read: then neither the folder nor the command-line file can be named.
extern int ProgramDirectoryKnown;
// Zero when "directory\name" did not fit: the command-line file then counts
// as one that does not exist.
extern int PicturePathKnown;
// The module the first-run dialogs come from.
extern HINSTANCE ResourceModule;

// Shell: a list entry as a file path, in a buffer of MAX_PATH characters;
// zero when it does not fit, and the destination is then the empty string.
int ResolvePicturePath(const char* name, char* destination);

// Loading: the picture surface of a list entry; the caller owns its one
// reference.
IDirectDrawSurface4* DDLoadBitmap(IDirectDraw4* directDraw, const char* name, int cx, int cy);

// Display: set-up and release, and the presentation of pictures.
HRESULT InitDisplay(HWND mainWindow, IDirectDraw** firstInterface);
void ReleaseDisplay(void);
void BlitCurPic(void);
void LoadCurrentPicture(void);
int LoadFirstPicture(void);
void PrepareNoPictureScreen(void);
const char* DDErrorText(HRESULT result);

// Localisation.
void LoadResourceModule(HINSTANCE instance, const char* prefix);
void FreeResourceModule(void);

#endif
