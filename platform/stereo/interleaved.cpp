// Passive stereo displays: alternate rows, columns or pixels go to
// alternate eyes. Parity comes from the screen position, so a frame shown
// at an odd offset keeps each eye on the lines its filter covers: the LEFT
// eye takes the even screen rows (row-interleaved), the even screen columns
// (column-interleaved) and the pixels whose screen x + y is even
// (checkerboard); the right eye takes the odd ones.
#include "platform/stereo/compose_internal.h"

namespace ov::stereo {

void ComposeInterleaved(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, int originX, int originY,
                        Band band) {
    const EyeSampler ls(left, out.width, out.height), rs(right, out.width, out.height);
    FrameWriter writer(out);
    const int* lx = ls.columns();
    const int* rx = rs.columns();
    for (int y = band.first; y < band.end; ++y) {
        const bool evenRow = ((originY + y) & 1) == 0;
        uint32_t* row = writer.Begin(y);
        if (mode == Mode::RowInterleaved) {
            (evenRow ? ls : rs).Row(y, row);
        } else {
            // First column that belongs to the right eye.
            int first = (originX & 1) == 0 ? 1 : 0;
            if (mode == Mode::Checkerboard && !evenRow) first ^= 1;
            const uint32_t* l = ls.Source(y);
            const uint32_t* r = rs.Source(y);
            for (int x = first ^ 1; x < out.width; x += 2) row[x] = l[lx[x]];
            for (int x = first; x < out.width; x += 2) row[x] = r[rx[x]];
        }
        writer.End(y);
    }
}

}  // namespace ov::stereo
