// Moving through the picture list. Each move tells whether the current entry
// changed; a move against a bound beeps instead.
#include "shell/viewer.h"

// Moves change only PictureList.current; their result tells the key and timer handlers whether to
// load a picture. FirstPicture and LastPicture return zero without a beep when already there.
static void StandardBeep(void) { MessageBeep(0xFFFFFFFF); }

int PreviousPicture(void) {
    if (PictureList.count == 0) {
        StandardBeep();
        return 0;
    }
    PictureList.current--;
    if (PictureList.current < 0) {
        PictureList.current = 0;
        StandardBeep();
        return 0;
    }
    return 1;
}

int NextPicture(void) {
    // An empty list needs no check: current goes from -1 to 0, which is not below count 0, and
    // falls back to -1.
    PictureList.current++;
    if (PictureList.current >= PictureList.count) {
        PictureList.current = PictureList.count - 1;
        StandardBeep();
        return 0;
    }
    return 1;
}

int FirstPicture(void) {
    if (PictureList.count == 0 || PictureList.current == 0) return 0;
    PictureList.current = 0;
    return 1;
}

int LastPicture(void) {
    if (PictureList.count == 0 || PictureList.current == PictureList.count - 1) return 0;
    PictureList.current = PictureList.count - 1;
    return 1;
}

int AdvancePicture(void) {
    if (PictureList.count == 0) return 0;
    PictureList.current++;
    // A single entry wraps to itself and still returns 1.
    if (PictureList.current >= PictureList.count) PictureList.current = 0;
    return 1;
}
