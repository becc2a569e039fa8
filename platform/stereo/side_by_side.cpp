// Frame-packed stereo: the eyes next to each other or one above the other.
// The full and half formats differ only in their natural frame size (a full
// side-by-side frame is twice as wide); in a given frame each eye fills
// its half.
#include "platform/stereo/compose_internal.h"

namespace ov::stereo {

void ComposeSideBySide(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out, Band band) {
    FrameWriter writer(out);
    if (mode == Mode::SideBySide || mode == Mode::HalfSideBySide) {
        const int leftWidth = out.width / 2;
        const EyeSampler ls(left, leftWidth, out.height), rs(right, out.width - leftWidth, out.height);
        for (int y = band.first; y < band.end; ++y) {
            if (y > band.first && ls.sourceRow(y) == ls.sourceRow(y - 1) && rs.sourceRow(y) == rs.sourceRow(y - 1)) {
                writer.RepeatPrevious(y);
                continue;
            }
            uint32_t* row = writer.Begin(y);
            ls.Row(y, row);
            rs.Row(y, row + leftWidth);
            writer.End(y);
        }
        return;
    }
    const int topHeight = out.height / 2;
    const EyeSampler ts(left, out.width, topHeight), bs(right, out.width, out.height - topHeight);
    for (int y = band.first; y < band.end; ++y) {
        const bool top = y < topHeight;
        const EyeSampler& eye = top ? ts : bs;
        const int ey = top ? y : y - topHeight;
        if (y > band.first && ey > 0 && eye.sourceRow(ey) == eye.sourceRow(ey - 1)) {
            writer.RepeatPrevious(y);
            continue;
        }
        eye.Row(ey, writer.Begin(y));
        writer.End(y);
    }
}

}  // namespace ov::stereo
