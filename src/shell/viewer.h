// The viewer shell: start-up, command line, main window, picture list, keys
// and timers, first run.
#ifndef VIEWER_SHELL_VIEWER_H
#define VIEWER_SHELL_VIEWER_H

#include "platform/win32.h"
#include "viewer_shared.h"

#define VIEWER_CLASS_NAME "OculView"

#define SLIDESHOW_TIMER 1
#define SLIDESHOW_PERIOD 4000
#define AUTOCLOSE_TIMER 2

#define IDD_TESTPROMPT 101
#define IDD_SETTINGSHINT 103

#define RUN_KEY_PATH "Software\\Microsoft\\Windows\\CurrentVersion\\Run"
#define RUN_VALUE_NAME "OculView"

int InitViewer(HINSTANCE instance, LPSTR commandLine, int showCommand);
// Zero to go on, 1 when the first-run prompt was declined.
int ParseCommandLine(LPSTR commandLine);
LRESULT CALLBACK ViewerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Keys and timers of the main window.
LRESULT HandleViewerKey(HWND window, WPARAM key, LPARAM lParam);
LRESULT HandleViewerTimer(HWND window, WPARAM timerId, LPARAM lParam);
void ShowPictureName(void);

// Picture list. A null directory or path builds an empty list.
void BuildSingleFileList(const char* picturePath);
void BuildFolderList(const char* programDirectory);
// The two passes of the folder listing, apart so that the list can be filled
// against a count that is no longer true. Fill appends to the list, growing
// it past `capacity` when files appeared after counting.
int CountFolderPictures(const char* programDirectory);
void FillFolderPictures(const char* programDirectory, int capacity);
void SortPictureList(void);
int ComparePictureNames(const char* a, const char* b);
void FreePictureList(void);
int PreviousPicture(void);
int NextPicture(void);
int FirstPicture(void);
int LastPicture(void);
int AdvancePicture(void);
int DeleteCurrentPicture(HWND window);

// Paths, in buffers of MAX_PATH characters. Each returns zero when the
// result does not fit; the destination is then the empty string.
int GetDirectoryPart(char* destination, const char* path);
int GetProgramDirectory(char* destination);

// First run.
INT_PTR CALLBACK ViewerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void CenterDialog(HWND dialog);
void RemoveRunEntry(const char* keyPath, const char* valueName);
INT_PTR RunFirstRunPrompt(void);
void RunFirstRunEnding(void);

#endif
