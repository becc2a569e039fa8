// The stereo output at the screen's own resolution: each eye's area shows
// the pictures its eye view was drawn from, resampled from their own
// pixels, with their own aspect kept, centred, black around; text drawn
// into the view after them is drawn again at the output's size, and boxes,
// dialogs and the label lie over it at the output's scale.
#ifndef PLATFORM_DEVICE_NATIVE_OUTPUT_H
#define PLATFORM_DEVICE_NATIVE_OUTPUT_H

#include <memory>

#include "platform/device/frame.h"
#include "platform/gdi/pixel_origin.h"

namespace ov::screen {

// Whether the frame is shown this way.
bool ShowsNative(const Frame& frame);

// Where one eye (0 left, 1 right, before any swap) lies on a width x height
// output: the area that belongs to it, where its picture lands inside it,
// and how much a half format squeezes it (a television stretches it back).
struct EyePlace {
    RECT area{0, 0, 0, 0};
    RECT content{0, 0, 0, 0};
    double squeezeX = 1;
    double squeezeY = 1;
};
EyePlace PlaceEye(stereo::Mode mode, int eye, double shapeWidth, double shapeHeight, int width, int height);

// The shape (in picture pixels) of what an eye view shows: that of the
// largest picture drawn into it, else the view's own.
void EyeShape(const Pixmap& view, double* width, double* height);

// The output composed into `out` (32 bits, the screen's size); the
// arguments as for ComposeOutput.
void ComposeNative(const Frame& frame, Pixmap& out, int originX, int originY, int phase);

// Each eye drawn whole at the output's size with the boxes in it, for
// output that shows each eye on its own.
bool NativeEyeViews(const Frame& frame, int width, int height, std::shared_ptr<const Pixmap>* left,
                    std::shared_ptr<const Pixmap>* right);

// A point of the output in the eye views' coordinates, where boxes lie.
POINT NativeOutputToView(const Frame& frame, int width, int height, int x, int y);

}  // namespace ov::screen

#endif
