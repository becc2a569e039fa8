// Frame-sequential output on a simulated display: the display refreshes at
// its own true rate (a little off the rate its mode reports); a vsync'd
// present is shown from the first refresh after it is made and returns
// shortly after that refresh. The program loop stalls now and then, as a
// busy machine does, so refreshes are missed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/stereo/refresh_clock.h"

namespace {

using ov::stereo::RefreshClock;

struct Stall {
    int frame;         // before this present
    double refreshes;  // how long, in refreshes of the display
};

struct Output {
    std::map<int64_t, int> shown;  // refresh -> phase of a frame new at it
    int64_t first = -1;
    int64_t last = -1;
};

Output Simulate(double modeHz, double trueHz, int frames, const std::vector<Stall>& stalls) {
    const double period = 1.0 / trueHz;
    const double start = 0.0371;  // the display's first refresh; the clock never sees it
    RefreshClock clock(modeHz);
    Output run;
    uint32_t seed = 99;
    auto jitter = [&seed] {  // 0 to 1
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    double now = 1.0;
    size_t next = 0;
    for (int i = 0; i < frames; ++i) {
        now += 0.0002 + 0.0008 * jitter();  // the loop's own work
        if (next < stalls.size() && stalls[next].frame == i) now += stalls[next++].refreshes * period;
        const int phase = clock.PhaseFor(now);
        const int64_t refresh = int64_t(std::floor((now - start) / period)) + 1;
        run.shown[refresh] = phase;
        if (run.first < 0) run.first = refresh;
        run.last = refresh;
        // The present returns up to a tenth of a refresh after it began.
        now = start + double(refresh) * period + 0.1 * period * jitter();
        clock.Presented(now);
    }
    return run;
}

// Every refresh that shows a new frame shows the eye its parity names;
// the refreshes in between repeat the frame before (all a display can do
// when no frame arrives). Returns how many refreshes got no new frame.
int64_t ExpectParity(const Output& run, const std::string& what) {
    int64_t repeated = 0, wrong = 0;
    for (int64_t k = run.first; k <= run.last; ++k) {
        auto it = run.shown.find(k);
        if (it == run.shown.end()) {
            ++repeated;
            continue;
        }
        if (it->second != int((k - run.first) & 1) && wrong++ < 5)
            ADD_FAILURE() << what << ": refresh " << (k - run.first) << " shows phase " << it->second;
    }
    EXPECT_EQ(wrong, 0) << what;
    return repeated;
}

TEST(RefreshClock, EveryRefreshAfterMissedOnesShowsTheEyeItsParityNames) {
    const struct Case {
        const char* what;
        double modeHz, trueHz;
        int frames;
        std::vector<Stall> stalls;
        int64_t missed;  // refreshes the stalls cost
    } cases[] = {
        // Five minutes: a 0.1 % error in the reported rate alone would
        // swap the eyes after some 500 refreshes if it were not refined.
        {"steady, the display a little slower than its mode", 60, 59.94, 18000, {}, 0},
        {"steady at 120 Hz, a little faster", 120, 120.12, 36000, {}, 0},
        {"single missed refreshes", 60, 59.94, 2000, {{100, 1}, {101, 1}, {700, 1}, {1500, 1}}, 4},
        {"several refreshes missed at once", 120, 119.88, 3000, {{200, 2}, {900, 3}, {1400, 5}, {2500, 12}}, 22},
        // A present made late within a refresh lands one refresh on; the
        // eye is that refresh's.
        {"late presents", 60, 60, 2000, {{50, 0.3}, {51, 0.6}, {400, 1.2}, {401, 1.5}, {1200, 2.7}}, 4},
    };
    for (const Case& c : cases) {
        const Output run = Simulate(c.modeHz, c.trueHz, c.frames, c.stalls);
        EXPECT_EQ(run.last - run.first + 1, int64_t(c.frames) + c.missed) << c.what;
        EXPECT_EQ(ExpectParity(run, c.what), c.missed) << c.what;
    }
}

TEST(RefreshClock, RefinesTheReportedRateAndStartsOverAfterARestart) {
    RefreshClock clock(60);
    EXPECT_EQ(clock.PhaseFor(5.0), 0) << "the first frame is the first eye's";
    const double period = 1.0 / 59.94;
    for (int k = 0; k <= 600; ++k) clock.Presented(5.0 + k * period + 0.0003);
    EXPECT_NEAR(clock.period(), period, 1e-7);
    EXPECT_EQ(clock.lastRefresh(), 600);
    // Just after refresh 600 the next one is 601: odd.
    EXPECT_EQ(clock.PhaseFor(5.0 + 600 * period + 0.001), 1);
    EXPECT_EQ(clock.PhaseFor(5.0 + 601 * period + 0.001), 0);
    // Presents that vsync did not hold back change nothing.
    for (int i = 0; i < 50; ++i) clock.Presented(5.0 + 600 * period + 0.001 + i * 1e-5);
    EXPECT_EQ(clock.lastRefresh(), 600);
    EXPECT_NEAR(clock.period(), period, 1e-7);
    EXPECT_EQ(clock.PhaseFor(5.0 + 601 * period + 0.001), 0);
    // A display that reports no rate paces at 60 Hz.
    RefreshClock unknown(0);
    EXPECT_NEAR(unknown.period(), 1.0 / 60, 1e-12);
    // An output that stopped starts again with the first eye.
    clock.Restart();
    EXPECT_EQ(clock.PhaseFor(100.0), 0);
    clock.Presented(100.0);
    EXPECT_EQ(clock.PhaseFor(100.001), 1);
}

}  // namespace
