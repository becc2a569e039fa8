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
    FramePacking,
    QuadBuffer,
    AnaglyphGreenMagenta,
    AnaglyphAmberBlue,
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

// All the settings the stereo driver's keys change, at once.
struct Settings {
    Mode mode = Mode::Anaglyph;
    bool swapped = false;
    // Horizontal image translation in driver-key presses: positive moves the
    // eyes' pictures apart (the picture further behind the screen).
    int depthShift = 0;
};
Settings CurrentSettings();
int DepthShift();
void SetDepthShift(int presses);
// How far one eye's picture moves for `presses`, in pixels of an eye
// `eyeWidth` wide: each press moves the two pictures 0.5 % of the eye's
// width further apart, half of it each.
int DepthShiftPixels(int presses, int eyeWidth);
void SetSettings(const Settings& settings);
// Reads OCULVIEW_STEREO and OCULVIEW_SWAP_EYES again (tests). An unknown
// mode name ends the process with status 2 and a one-line message, as at
// the first use of the settings.
void ReloadSettings();
// The mode after `mode` in the list, wrapping (the driver's next-mode key),
// and the one before it.
Mode NextMode(Mode mode);
Mode PreviousMode(Mode mode);

// The anaglyph modes, which mix both eyes into each pixel's colour.
bool IsAnaglyph(Mode mode);

// The natural frame of a mode for eyes of width x height (a full
// side-by-side frame is twice as wide, and so on).
void OutputSize(Mode mode, int width, int height, int* outWidth, int* outHeight);

// Whether a device composes the mode's frame at the size of the whole
// screen rather than scaling the natural frame to fit: the half formats
// (which a television stretches) and frame packing place each eye inside
// the screen themselves.
bool FillsScreen(Mode mode);

// Whether the mode can be shown on a screen of that size; where it cannot,
// `needed` (when given) names the sizes it needs, as "1920x2205 or
// 1280x1470". Only frame packing asks for particular sizes.
bool ScreenSuitsMode(Mode mode, int screenWidth, int screenHeight, std::string* needed = nullptr);
// The same for a device about to make the stereo chain: where the screen
// does not suit, it says so on standard error, naming the sizes needed.
bool ScreenAllowsStereoChain(Mode mode, int screenWidth, int screenHeight);

// Where each eye lands in a width x height frame of the side-by-side,
// top-bottom and frame-packing modes, for eyes of eyeWidth x eyeHeight:
// the full formats fill each half; the half formats squeeze the eyes'
// aspect-kept area of the whole frame into each half; frame packing keeps
// each eye's aspect inside its band. Any other mode gets the whole frame.
void PlaceEyes(Mode mode, int eyeWidth, int eyeHeight, int width, int height, RECT* left, RECT* right);
// The blank lines between the bands of a frame-packed frame (45 of 2205,
// 30 of 1470).
int FramePackingGap(int frameHeight);

// Composes left and right (any pixel format) into `out` (32 bits, already
// sized), each eye scaled to its place by the nearest-centre rule. For the
// interleaved and checkerboard modes (originX, originY) is the screen
// position of out's top-left pixel, which fixes the parity. `phase` picks
// the eye of frame-sequential output (0 left, 1 right). The eyes come as
// the frame orders them: its eye swap is the caller's.
void Compose(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, int originX = 0, int originY = 0,
             int phase = 0);
// The same for out's rows [first, end) alone, as Compose fills them: the
// bands of one frame can be composed on several threads at once.
void ComposeRows(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, int originX, int originY, int phase,
                 int first, int end);

}  // namespace ov::stereo

#endif
