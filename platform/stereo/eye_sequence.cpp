#include "platform/stereo/eye_sequence.h"

namespace ov::stereo {

EyeSequence::EyeSequence(double refreshHz, RefreshSource* source) : clock_(refreshHz), source_(source) {}

int EyeSequence::eyeFor(double now) {
    int64_t current = 0;
    counted_ = source_ && source_->count(&current);
    if (!counted_) return clock_.PhaseFor(now);
    // The frame made now is shown at the next refresh.
    const int64_t next = current + 1;
    if (!based_) {
        // Where the clock already runs (the count could not be read at
        // first), the count takes over with the eye the clock gives.
        base_ = next - clock_.PhaseFor(now);
        based_ = true;
    }
    return int((next - base_) & 1);
}

void EyeSequence::presented(double now) { clock_.Presented(now); }

}  // namespace ov::stereo
