// The viewer shell: start-up, command line, main window, picture list, keys
// and timers, first run.
#ifndef VIEWER_SHELL_VIEWER_H
#define VIEWER_SHELL_VIEWER_H

#include "platform/win32.h"

#define VIEWER_CLASS_NAME "OculView"
#define VIEWER_TITLE "Tavrel Binovue-Screenshot Viewer"

#define SLIDESHOW_TIMER 1
#define SLIDESHOW_PERIOD 4000
#define AUTOCLOSE_TIMER 2

#define IDD_TESTPROMPT 101
#define IDD_SETTINGSHINT 103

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

extern ViewerFlagsRecord ViewerFlags;
extern PictureListRecord PictureList;
extern HWND MainWindow;
extern char ProgramDirectory[256];
extern char PicturePath[256];

int InitViewer(HINSTANCE instance, LPSTR commandLine, int showCommand);
int ParseCommandLine(LPSTR commandLine);
LRESULT CALLBACK ViewerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Picture list.
void BuildSingleFileList(const char* picturePath);
void BuildFolderList(const char* programDirectory);
void FreePictureList(void);
int PreviousPicture(void);
int NextPicture(void);
int FirstPicture(void);
int LastPicture(void);
int AdvancePicture(void);
int DeleteCurrentPicture(HWND window);

// Paths, in buffers of MAX_PATH characters.
void GetDirectoryPart(char* destination, const char* path);
void GetProgramDirectory(char* destination);
// Zero when the resolved path does not fit MAX_PATH characters; destination
// is then the empty string.
int ResolvePicturePath(const char* name, char* destination);

// First run.
INT_PTR CALLBACK ViewerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void CenterDialog(HWND dialog);
void RemoveRunEntry(const char* keyPath, const char* valueName);
int RunFirstRunPrompt(void);
void RunFirstRunEnding(void);

#endif
