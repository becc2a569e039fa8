// The main window's procedure: its own life, and the keys and timers that
// drive the viewer.
#include "shell/viewer.h"

// Runs on the message loop's thread: closing destroys the window, whose WM_DESTROY releases the
// display and posts the quit message that ends the loop.
LRESULT CALLBACK ViewerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        ReleaseDisplay();
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        // Default painting comes first because it erases to the class's black brush, which would
        // otherwise cover the picture.
        if (DisplayState.pendingPicture != NULL) BlitCurPic();
        return result;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ACTIVATEAPP:
        return 0;
    case WM_SETCURSOR:
        SetCursor(NULL);
        return 1;
    case WM_KEYDOWN:
        return HandleViewerKey(window, wParam, lParam);
    case WM_TIMER:
        return HandleViewerTimer(window, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
