// Start-up: command line, main window, display, picture list, first
// picture and timers, in that order.
#include <string.h>

#include "shell/viewer.h"

ViewerFlagsRecord ViewerFlags = {0, 0, 0};
HWND MainWindow = NULL;
char ProgramDirectory[STARTUP_PATH_SIZE];
char PicturePath[STARTUP_PATH_SIZE];
int ProgramDirectoryKnown = 0;
int PicturePathKnown = 0;

// A file name that filled the whole buffer may have been cut: such a
// directory would name another folder, so it is not used at all.
static void ReadProgramDirectory(HINSTANCE instance) {
    ProgramDirectoryKnown = 0;
    DWORD length = GetModuleFileNameA(instance, ProgramDirectory, sizeof ProgramDirectory);
    if (length == 0 || length >= sizeof ProgramDirectory) {
        ProgramDirectory[0] = '\0';
        return;
    }
    ProgramDirectory[length] = '\0';
    char* lastSeparator = strrchr(ProgramDirectory, '\\');
    if (lastSeparator == NULL) {
        ProgramDirectory[0] = '\0';
        return;
    }
    *lastSeparator = '\0';
    ProgramDirectoryKnown = 1;
}

static HWND CreateMainWindow(HINSTANCE instance) {
    WNDCLASSA windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ViewerWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = VIEWER_CLASS_NAME;
    RegisterClassA(&windowClass);

    return CreateWindowExA(WS_EX_TOPMOST, VIEWER_CLASS_NAME, VIEWER_TITLE, WS_POPUP, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), NULL, NULL, instance, NULL);
}

static void ReleaseFirstInterface(IDirectDraw* firstInterface) {
    if (firstInterface != NULL) firstInterface->Release();
}

int InitViewer(HINSTANCE instance, LPSTR commandLine, int showCommand) {
    ReadProgramDirectory(instance);

    int hasCommandLine = strlen(commandLine) > 0;
    if (hasCommandLine && ParseCommandLine(commandLine) != 0) return 1;

    MainWindow = CreateMainWindow(instance);
    if (MainWindow == NULL) return 1;
    ShowWindow(MainWindow, showCommand);
    UpdateWindow(MainWindow);
    SetFocus(MainWindow);

    IDirectDraw* firstInterface = NULL;
    HRESULT result = InitDisplay(MainWindow, &firstInterface);
    if (result != 0) {
        ReleaseFirstInterface(firstInterface);
        return (int)result;
    }

    if (hasCommandLine) {
        BuildSingleFileList(PicturePathKnown ? PicturePath : NULL);
    } else {
        BuildFolderList(ProgramDirectoryKnown ? ProgramDirectory : NULL);
    }

    if (PictureList.count > 0 && !LoadFirstPicture()) {
        ReleaseFirstInterface(firstInterface);
        return 0;
    }

    // The period is the seconds times 1000 as an unsigned 32-bit number, so
    // a negative count still starts the timer.
    if (hasCommandLine && ViewerFlags.autoCloseSeconds != 0) {
        SetTimer(MainWindow, AUTOCLOSE_TIMER, (UINT)ViewerFlags.autoCloseSeconds * 1000u, NULL);
    }

    if (PictureList.count == 0) PrepareNoPictureScreen();

    ReleaseFirstInterface(firstInterface);
    return 0;
}
