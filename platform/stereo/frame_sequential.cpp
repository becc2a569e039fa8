// Active glasses and DLP-Link projectors: whole frames alternate between
// the eyes at the display's refresh; the device supplies the phase.
#include "platform/stereo/compose_internal.h"

namespace ov::stereo {

void ComposeFrameSequential(const Pixmap& left, const Pixmap& right, Pixmap& out, int phase, Band band) {
    ComposeSingleEye((phase & 1) == 0 ? left : right, out, band);
}

}  // namespace ov::stereo
