// Passive stereo displays: alternate rows, columns or pixels go to
// alternate eyes. Parity comes from the screen position, so a frame shown
// at an odd offset keeps each eye on the lines its filter covers: the LEFT
// eye takes the even screen rows (row-interleaved), the even screen columns
// (column-interleaved) and the pixels whose screen x + y is even
// (checkerboard); the right eye takes the odd ones.
#include "platform/stereo/compose_internal.h"

namespace ov::stereo {

void ComposeInterleaved(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, int originX,
                        int originY) {
    const EyeSampler ls(left, out.width, out.height), rs(right, out.width, out.height);
    FrameWriter writer(out);
    std::vector<uint32_t> other(size_t(out.width));
    for (int y = 0; y < out.height; ++y) {
        const bool evenRow = ((originY + y) & 1) == 0;
        uint32_t* row = writer.Begin(y);
        if (mode == Mode::RowInterleaved) {
            (evenRow ? ls : rs).Row(y, row);
        } else {
            // Start from the left eye and put the right eye's pixels in.
            ls.Row(y, row);
            rs.Row(y, other.data());
            // First column that belongs to the right eye.
            int first = (originX & 1) == 0 ? 1 : 0;
            if (mode == Mode::Checkerboard && !evenRow) first ^= 1;
            for (int x = first; x < out.width; x += 2) row[x] = other[size_t(x)];
        }
        writer.End(y);
    }
}

}  // namespace ov::stereo
