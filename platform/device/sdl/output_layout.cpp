/*
 * Places a frame on the screen and maps coordinates both ways. FitFrame makes the layout that the
 * two mapping functions then read, and it keeps every size at 1 or more because they divide by
 * those sizes.
 */
#include "platform/device/sdl/output_layout.h"

#include <algorithm>
#include <cstdint>

namespace ov::sdl {
namespace {

// Multiplied in 64 bits before dividing, so large coordinates do not overflow and the fraction is
// dropped only once.
LONG MapEdge(LONG value, int from, int to) { return LONG(int64_t(value) * to / from); }

}  // namespace

OutputLayout FitFrame(int frameWidth, int frameHeight, int screenWidth, int screenHeight) {
    OutputLayout layout;
    layout.frameWidth = std::max(frameWidth, 1);
    layout.frameHeight = std::max(frameHeight, 1);
    screenWidth = std::max(screenWidth, 1);
    screenHeight = std::max(screenHeight, 1);
    // Compare screenW / frameW with screenH / frameH without rounding.
    int width, height;
    // For 640x480 on 1920x1080, 921600 exceeds 691200, so the height limits: 1080 high, 1440 wide,
    // with 240 left over on either side.
    if (int64_t(screenWidth) * layout.frameHeight <= int64_t(screenHeight) * layout.frameWidth) {
        width = screenWidth;
        height = int(int64_t(layout.frameHeight) * screenWidth / layout.frameWidth);
    } else {
        height = screenHeight;
        width = int(int64_t(layout.frameWidth) * screenHeight / layout.frameHeight);
    }
    // A very long, thin frame can round down to 0 on its short side.
    width = std::max(width, 1);
    height = std::max(height, 1);
    const int left = (screenWidth - width) / 2;
    const int top = (screenHeight - height) / 2;
    layout.placed = RECT{left, top, left + width, top + height};
    return layout;
}

RECT FrameToScreen(const OutputLayout& layout, const RECT& r) {
    const int w = layout.placedWidth(), h = layout.placedHeight();
    return RECT{layout.placed.left + MapEdge(r.left, layout.frameWidth, w),
                layout.placed.top + MapEdge(r.top, layout.frameHeight, h),
                layout.placed.left + MapEdge(r.right, layout.frameWidth, w),
                layout.placed.top + MapEdge(r.bottom, layout.frameHeight, h)};
}

POINT ScreenToFrame(const OutputLayout& layout, int x, int y) {
    const int w = layout.placedWidth(), h = layout.placedHeight();
    // Clamping to w - 1 keeps the result below frameWidth: in that 1440-wide placement the last
    // column, 1439, gives 2879 * 640 / 2880 = 639.
    const int64_t dx = std::clamp<int64_t>(x - layout.placed.left, 0, w - 1);
    const int64_t dy = std::clamp<int64_t>(y - layout.placed.top, 0, h - 1);
    // The frame pixel whose span covers the screen pixel's centre.
    return POINT{LONG((2 * dx + 1) * layout.frameWidth / (2 * w)), LONG((2 * dy + 1) * layout.frameHeight / (2 * h))};
}

}  // namespace ov::sdl
