// Deleting the current picture after the user confirmed it.
//
// The confirmation box is modal and runs its own message loop, so the
// slideshow can move the current entry and the auto-close timer can close
// the window while it is open. The file deleted is therefore the entry whose
// name the box showed, found again by its string, and nothing is deleted
// once the window is gone.
#include <stdlib.h>
#include <string.h>

#include "shell/viewer.h"

static int DeleteInProgress = 0;

static int FindEntry(const char* entry) {
    for (int i = 0; i < PictureList.count; i++) {
        if (PictureList.entries[i] == entry) return i;
    }
    return -1;
}

static void RemoveEntry(int index) {
    free(PictureList.entries[index]);
    memmove(&PictureList.entries[index], &PictureList.entries[index + 1],
            (size_t)(PictureList.count - index - 1) * sizeof(char*));
    PictureList.count--;
    if (index < PictureList.current) PictureList.current--;
    if (PictureList.current >= PictureList.count) PictureList.current = PictureList.count - 1;
}

int DeleteCurrentPicture(HWND window) {
    // Only one box at a time: the shown entry must outlive its box.
    if (PictureList.count == 0 || DeleteInProgress) return 0;

    char* shown = PictureList.entries[PictureList.current];
    DeleteInProgress = 1;
    int answer = MessageBoxA(window, shown, "Delete File?", MB_YESNO);
    DeleteInProgress = 0;
    if (answer != IDYES) return 0;
    if (!IsWindow(window)) return 0;

    int index = FindEntry(shown);
    if (index < 0) return 0;

    // A name whose path does not fit names no file; the entry goes all the
    // same, as with any deletion that fails.
    char path[MAX_PATH];
    if (ResolvePicturePath(shown, path)) DeleteFileA(path);
    RemoveEntry(index);
    return 1;
}
