/*
 * Draws the arrow pointer from a text pattern, one filled square for each dot that is not blank.
 */
#include "platform/device/sdl/pointer_sprite.h"

#include <cstring>

namespace ov::sdl {
namespace {

// The classic arrow: X outline, . fill, blank clear.
constexpr const char* kArrow[] = {
    "X",           "XX",          "X.X",         "X..X",        "X...X",       "X....X",      "X.....X",
    "X......X",    "X.......X",   "X........X",  "X.....XXXXX", "X..X..X",     "X.X X..X",    "XX  X..X",
    "X    X..X",   "     X..X",   "      X..X",  "      XXX",
};

}  // namespace

void DrawArrow(Pixmap& out, int x, int y, int scale) {
    if (scale < 1) scale = 1;
    for (size_t row = 0; row < sizeof(kArrow) / sizeof(kArrow[0]); ++row) {
        // Rows differ in length; what lies past a row's end stays as the picture has it, like a
        // blank.
        const size_t length = std::strlen(kArrow[row]);
        for (size_t column = 0; column < length; ++column) {
            const char dot = kArrow[row][column];
            if (dot != 'X' && dot != '.') continue;
            // With x = 10 and scale 2, column 3 covers pixels 16 and 17; row 0, column 0 puts the
            // tip at (x, y).
            const LONG left = x + LONG(column) * scale, top = y + LONG(row) * scale;
            FillPixmap(out, RECT{left, top, left + scale, top + scale}, dot == 'X' ? 0x000000 : 0xFFFFFF);
        }
    }
}

}  // namespace ov::sdl
