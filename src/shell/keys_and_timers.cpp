// Keys browse the list, run the slideshow, delete, overlay the name and
// quit; the two timers step the slideshow and close the viewer.
#include <string.h>

#include "shell/viewer.h"

static void StopSlideshow(void) {
    if (!ViewerFlags.slideshow) return;
    KillTimer(MainWindow, SLIDESHOW_TIMER);
    ViewerFlags.slideshow = 0;
}

static void ToggleSlideshow(void) {
    if (ViewerFlags.slideshow) {
        KillTimer(MainWindow, SLIDESHOW_TIMER);
    } else {
        SetTimer(MainWindow, SLIDESHOW_TIMER, SLIDESHOW_PERIOD, NULL);
    }
    ViewerFlags.slideshow = !ViewerFlags.slideshow;
}

// Only the left eye sees the name: it is drawn on the front surface alone
// and stays until the next picture is presented.
void ShowPictureName(void) {
    if (PictureList.count == 0 || DisplayState.frontSurface == NULL) return;
    HDC dc = NULL;
    if (DisplayState.frontSurface->GetDC(&dc) != 0 || dc == NULL) return;
    const char* name = PictureList.entries[PictureList.current];
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, RGB(255, 255, 0));
    TextOutA(dc, 0, 0, name, (int)strlen(name));
    DisplayState.frontSurface->ReleaseDC(dc);
}

static int MoveForKey(HWND window, WPARAM key) {
    switch (key) {
    case VK_PRIOR:
        return PreviousPicture();
    case VK_NEXT:
        return NextPicture();
    case VK_HOME:
        return FirstPicture();
    case VK_END:
        return LastPicture();
    case VK_DELETE:
        return DeleteCurrentPicture(window);
    default:
        return 0;
    }
}

LRESULT HandleViewerKey(HWND window, WPARAM key, LPARAM lParam) {
    switch (key) {
    case VK_RETURN:
        ToggleSlideshow();
        return 0;
    case VK_ESCAPE:
    case VK_F12:
        PostMessageA(MainWindow, WM_CLOSE, 0, 0);
        return 0;
    case VK_F1:
        ShowPictureName();
        return 0;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
        if (!MoveForKey(window, key)) break;
        StopSlideshow();
        if (PictureList.count > 0) LoadCurrentPicture();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, WM_KEYDOWN, key, lParam);
}

LRESULT HandleViewerTimer(HWND window, WPARAM timerId, LPARAM lParam) {
    if (timerId == AUTOCLOSE_TIMER) {
        PostMessageA(MainWindow, WM_CLOSE, 0, 0);
        return 0;
    }
    if (timerId == SLIDESHOW_TIMER && ViewerFlags.slideshow) {
        if (AdvancePicture()) LoadCurrentPicture();
    }
    return DefWindowProcA(window, WM_TIMER, timerId, lParam);
}
