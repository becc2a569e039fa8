// What is to be seen, as the layer hands it to a device once per frame. A
// frame never changes once handed over; a device keeps the last one for as
// long as it needs it and reads nothing else of the layer's.
#ifndef PLATFORM_DEVICE_FRAME_H
#define PLATFORM_DEVICE_FRAME_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/pixmap.h"
#include "platform/stereo/stereo.h"
#include "platform/win32.h"

namespace ov {

struct FrameWindow {
    uintptr_t id = 0;       // the same for as long as the window lives
    RECT rect{0, 0, 0, 0};  // the layer's screen coordinates, frame included
    // A dialog or message box; else an application window.
    bool box = false;
    std::string title;
    // rect's size, 32 bits; null for an application window while the
    // display is exclusive (the stereo output lies over it).
    std::shared_ptr<const Pixmap> pixels;
};

struct Frame {
    // A display mode is set: the stereo output fills the screen, and boxes
    // and dialogs are drawn into both eye views.
    bool exclusive = false;
    // The layer's screen: the display mode where one is set, else the
    // desktop.
    int viewWidth = 0;
    int viewHeight = 0;
    bool displayModeSet = false;
    // The eye views (the stereo chain's front and back surfaces), null while
    // there is no chain. `eyesVersion` changes whenever their pixels do.
    std::shared_ptr<const Pixmap> left;
    std::shared_ptr<const Pixmap> right;
    uint64_t eyesVersion = 0;
    stereo::Mode mode = stereo::Mode::Anaglyph;
    bool swapEyes = false;
    // The stereo driver's depth shift, in presses (stereo::DepthShiftPixels):
    // each eye's picture moves, boxes and the label stay where they are.
    int depthShift = 0;
    // While exclusive, each eye is drawn from its pictures' own pixels at
    // the screen's resolution (OCULVIEW_RESOLUTION native); else the eye
    // views themselves are scaled up.
    bool native = false;
    // Bottom to top.
    std::vector<FrameWindow> windows;
    // The stereo driver's note of a changed setting, empty when none.
    std::string label;
    // The program asked for no pointer over its own windows.
    bool pointerHidden = false;

    bool hasEyes() const { return left && right; }
};

}  // namespace ov

#endif
