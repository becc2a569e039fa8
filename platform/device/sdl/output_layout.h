// Where the layer's screen (the desktop, or the frame of a display mode)
// lands on the real screen: scaled to fit with its aspect kept, centred
// between black bars.
#ifndef PLATFORM_DEVICE_SDL_OUTPUT_LAYOUT_H
#define PLATFORM_DEVICE_SDL_OUTPUT_LAYOUT_H

#include "platform/win32.h"

namespace ov::sdl {

struct OutputLayout {
    int frameWidth = 1;  // the layer's screen
    int frameHeight = 1;
    RECT placed{0, 0, 1, 1};  // where it shows on the real screen

    int placedWidth() const { return placed.right - placed.left; }
    int placedHeight() const { return placed.bottom - placed.top; }
};

// The largest placement of frameWidth x frameHeight inside the screen that
// keeps the aspect, centred. A frame that fits exactly is placed one to one.
OutputLayout FitFrame(int frameWidth, int frameHeight, int screenWidth, int screenHeight);

// A rectangle of the frame on the real screen. Edges are mapped one by one,
// so neighbouring rectangles stay neighbours.
RECT FrameToScreen(const OutputLayout& layout, const RECT& frameRect);

// A point of the real screen in frame coordinates, clamped into the frame
// (the bars belong to the nearest edge).
POINT ScreenToFrame(const OutputLayout& layout, int x, int y);

}  // namespace ov::sdl

#endif
