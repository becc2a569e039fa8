// The eye each refresh of frame-sequential output shows. Where the system
// gives the display's own refresh count (GLX_OML_sync_control's MSC, the DRM
// vblank sequence), the eye is that count's parity since the output began,
// so neither a clock that drifts from the display nor a missed refresh can
// leave the eyes swapped; where it gives none, or a read of it fails, the
// eye comes from the times of the vsync'd presents (RefreshClock).
#ifndef PLATFORM_STEREO_EYE_SEQUENCE_H
#define PLATFORM_STEREO_EYE_SEQUENCE_H

#include <cstdint>

#include "platform/stereo/refresh_clock.h"

namespace ov::stereo {

// Where the display's refresh count comes from; a seam, so that tests can
// drive a simulated display.
class RefreshSource {
public:
    virtual ~RefreshSource() = default;
    // The count of the refresh being shown now; false where it cannot be
    // read just then.
    virtual bool count(int64_t* refresh) = 0;
};

class EyeSequence {
public:
    // `refreshHz` as for RefreshClock; `source` may be null (no count).
    EyeSequence(double refreshHz, RefreshSource* source);

    // The eye (0: the first, 1: the second) of the frame to present now, at
    // `now` seconds: the one for the refresh after the current one.
    int eyeFor(double now);
    // A vsync'd present returned at `now`.
    void presented(double now);
    // Whether the last eye came from the display's own count.
    bool counted() const { return counted_; }

private:
    RefreshClock clock_;
    RefreshSource* source_;
    bool based_ = false;
    int64_t base_ = 0;  // the count the first frame was shown at
    bool counted_ = false;
};

}  // namespace ov::stereo

#endif
