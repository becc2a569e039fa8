// The eye of frame-sequential output, tied to the display's refresh count:
// each refresh shows the eye its count's parity names (even: the first
// eye), so a missed refresh never leaves the eyes swapped. A pure unit fed
// with the times of the device's vsync'd presents.
#ifndef PLATFORM_STEREO_REFRESH_CLOCK_H
#define PLATFORM_STEREO_REFRESH_CLOCK_H

#include <cstdint>

namespace ov::stereo {

class RefreshClock {
public:
    // `refreshHz`: the display mode's refresh rate; 0 or less when the
    // display does not report one (60 Hz is assumed, as for SDL's pacing).
    explicit RefreshClock(double refreshHz);

    // The phase (0 or 1) of the frame to present now: the parity of the
    // first refresh after `now` (seconds), the first present's refresh
    // counting 0. Before the first present: 0.
    int PhaseFor(double now) const;
    // A vsync'd present returned at `now`: it was shown at the refresh
    // that began shortly before.
    void Presented(double now);
    // The next present is a first frame again (the output stopped).
    void Restart();

    double period() const { return period_; }
    // The refresh count of the last present.
    int64_t lastRefresh() const { return last_; }

private:
    double nominal_;
    double period_;
    bool started_ = false;
    double first_ = 0;
    // How far the refreshes lie before the first present's return: the
    // least delay seen, as a present returns after its refresh began.
    double offset_ = 0;
    int64_t last_ = 0;
};

}  // namespace ov::stereo

#endif
