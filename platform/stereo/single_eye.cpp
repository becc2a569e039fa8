// One eye over the whole frame: the left or right view alone, and what the
// modes without a composed frame show (quad-buffer's own frame is made by
// the GL; `none` has no stereo driver).
#include "platform/stereo/compose_internal.h"

namespace ov::stereo {

void ComposeSingleEye(const Pixmap& eye, Pixmap& out, Band band) {
    const EyeSampler sampler(eye, out.width, out.height);
    FrameWriter writer(out);
    for (int y = band.first; y < band.end; ++y) {
        if (y > band.first && sampler.sourceRow(y) == sampler.sourceRow(y - 1)) {
            writer.RepeatPrevious(y);
            continue;
        }
        sampler.Row(y, writer.Begin(y));
        writer.End(y);
    }
}

}  // namespace ov::stereo
