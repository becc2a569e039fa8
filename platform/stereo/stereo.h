// Composition of the two eye images into one output frame, per stereo mode.
// Shared by every device.
#ifndef PLATFORM_STEREO_STEREO_H
#define PLATFORM_STEREO_STEREO_H

#include <string>

#include "platform/gdi/pixmap.h"

namespace ov::stereo {

enum class Mode {
    Anaglyph,
    AnaglyphColor,
    AnaglyphGray,
    SideBySide,
    HalfSideBySide,
    TopBottom,
    HalfTopBottom,
    RowInterleaved,
    ColumnInterleaved,
    Checkerboard,
    FrameSequential,
    QuadBuffer,
    Left,
    Right,
    None,
};

bool ParseMode(const char* name, Mode* mode);
const char* ModeName(Mode mode);
// "anaglyph, anaglyph-color, ..." for error messages.
std::string ValidModeNames();

// OCULVIEW_STEREO and OCULVIEW_SWAP_EYES, read once; the driver keys change them.
Mode CurrentMode();
void SetCurrentMode(Mode mode);
bool EyesSwapped();
void SetEyesSwapped(bool swapped);
// Reads OCULVIEW_STEREO and OCULVIEW_SWAP_EYES again (tests). An unknown
// mode name ends the process with status 2 and a one-line message, as at
// the first use of the settings.
void ReloadSettings();
// The mode after `mode` in the list, wrapping (the driver's next-mode key).
Mode NextMode(Mode mode);

// The natural frame of a mode for eyes of width x height (a full
// side-by-side frame is twice as wide, and so on).
void OutputSize(Mode mode, int width, int height, int* outWidth, int* outHeight);

// Composes left and right (any pixel format) into `out` (32 bits, already
// sized), each eye scaled to its place by the nearest-centre rule. For the
// interleaved and checkerboard modes (originX, originY) is the screen
// position of out's top-left pixel, which fixes the parity. `phase` picks
// the eye of frame-sequential output (0 left, 1 right). Swapped eyes are
// applied here.
void Compose(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, int originX = 0, int originY = 0,
             int phase = 0);

}  // namespace ov::stereo

#endif
