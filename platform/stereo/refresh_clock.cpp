#include "platform/stereo/refresh_clock.h"

#include <cmath>

namespace ov::stereo {
namespace {

// A reported rate that is off by more than this is not refined towards
// what the presents show, as a stalled present would otherwise bend it.
constexpr double kRefineTolerance = 0.02;

}  // namespace

RefreshClock::RefreshClock(double refreshHz) : nominal_(1.0 / (refreshHz > 0 ? refreshHz : 60.0)), period_(nominal_) {}

int RefreshClock::PhaseFor(double now) const {
    if (!started_) return 0;
    // The refreshes begin at first_ + offset_ + k * period_.
    const double since = now - first_ - offset_;
    const int64_t next = int64_t(std::floor(since / period_)) + 1;
    return int(next & 1);
}

void RefreshClock::Presented(double now) {
    if (!started_) {
        started_ = true;
        first_ = now;
        offset_ = 0;
        last_ = 0;
        period_ = nominal_;
        return;
    }
    const int64_t count = std::llround((now - first_) / period_);
    // Two presents in one refresh were not paced by it (no vsync just
    // then): they tell nothing of the display's clock.
    if (count <= last_) return;
    last_ = count;
    // The longer the span, the finer the period it gives.
    const double measured = (now - first_) / double(count);
    if (std::fabs(measured - nominal_) <= kRefineTolerance * nominal_) period_ = measured;
    // A return later than half a refresh is counted a refresh too far and
    // looks early by the rest: such a delay is no evidence.
    const double delay = now - first_ - double(count) * period_;
    if (delay < offset_ && delay > -0.25 * period_) offset_ = delay;
}

void RefreshClock::Restart() { started_ = false; }

}  // namespace ov::stereo
