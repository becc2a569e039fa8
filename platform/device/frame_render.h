// A frame drawn into pixels: the stereo output with the boxes and dialogs in
// both eyes, or the desktop with its windows. Shared by every device, free of
// any device's own calls.
#ifndef PLATFORM_DEVICE_FRAME_RENDER_H
#define PLATFORM_DEVICE_FRAME_RENDER_H

#include <memory>
#include <string>

#include "platform/device/frame.h"
#include "platform/gdi/pixmap.h"

namespace ov::screen {

constexpr uint32_t kDesktopColor = 0x3A6EA5;

// The frame's stereo output composed into `out` (32 bits, any size: the
// mode's natural frame, or where it lands on a real screen), each eye scaled
// to its place. The boxes, dialogs and label lie at the same place of both
// eye views. (originX, originY) is out's top-left pixel on the screen, which
// fixes the parity of the interleaved modes. While the frame has no eye
// views the output is black with the boxes on it, and the result false.
// While exclusive but before a display mode is set, the screen is the
// desktop's, and boxes show at `boxScale` as on it (0: DesktopScale).
bool ComposeOutput(const Frame& frame, Pixmap& out, int originX, int originY, int phase, int boxScale = 0);

// The eye views with the boxes, dialogs and label drawn into both, for
// output that shows each eye on its own (OpenGL stereo). False while the
// frame has no eye views.
bool EyeViews(const Frame& frame, std::shared_ptr<const Pixmap>* left, std::shared_ptr<const Pixmap>* right);

// The size ComposeOutput's frame has at the eye views' own scale.
void NaturalOutputSize(const Frame& frame, int* width, int* height);

// The screen as a person sees it: while exclusive the stereo output at its
// natural size (black at the display mode's size while there is no stereo
// chain); otherwise the desktop with every window, boxes included when
// `withBoxes`. Null when the pixels cannot be had.
// Outside exclusive mode boxes and dialogs show at `boxScale` (0: the
// desktop's own, DesktopScale).
std::unique_ptr<Pixmap> RenderScreen(const Frame& frame, int phase = 0, bool withBoxes = true, int boxScale = 0);

// A point of the composed output (outWidth x outHeight) in the coordinates
// of the eye views, where boxes and dialogs lie while exclusive.
POINT OutputToView(const Frame& frame, int outWidth, int outHeight, int x, int y);

// The stereo driver's label drawn at `scale` (null without one), and the
// space kept between it and the screen's corner.
std::unique_ptr<Pixmap> RenderLabel(const std::string& text, int scale);
int LabelPad(int scale);

// The scale of the label and of the layer's boxes on a desktop of that
// height: its height over 1080, rounded, at least 1.
int DesktopScale(int desktopHeight);

// Where a box or dialog of the desktop shows at `scale`: grown about its
// centre, kept inside the screen where it fits.
RECT ScaledBoxRect(const RECT& rect, int scale, int screenWidth, int screenHeight);

}  // namespace ov::screen

#endif
