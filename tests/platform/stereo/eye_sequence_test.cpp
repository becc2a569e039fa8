// Frame-sequential output on a simulated display that gives its refresh
// count: the display refreshes at its own true rate, which may be far off
// the rate its mode reports; the count can fail to be read for a while; the
// loop stalls before choosing a frame (refreshes missed), or after it (the
// present lands late).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/stereo/eye_sequence.h"

namespace {

using ov::stereo::EyeSequence;
using ov::stereo::RefreshSource;

class SimulatedDisplay : public RefreshSource {
public:
    SimulatedDisplay(double trueHz, double start) : period(1.0 / trueHz), start_(start) {}
    bool count(int64_t* refresh) override {
        if (failing) return false;
        *refresh = current();
        return true;
    }
    int64_t current() const { return int64_t(std::floor((now - start_) / period)); }
    double refreshStart(int64_t k) const { return start_ + double(k) * period; }

    const double period;
    double now = 1.0;
    bool failing = false;

private:
    double start_;
};

struct Event {
    int frame;
    double stallBefore = 0;  // refreshes, before the eye is chosen
    double lateAfter = 0;    // refreshes, between the choice and the present
};

struct Output {
    std::map<int64_t, int> shown;  // refresh -> eye of a frame new at it
    int64_t first = -1, last = -1;
    int counted = 0;
};

Output Simulate(double modeHz, double trueHz, int frames, const std::vector<Event>& events, int failFrom = -1,
             int failTo = -1) {
    SimulatedDisplay display(trueHz, 0.0213);
    EyeSequence eyes(modeHz, &display);
    Output run;
    uint32_t seed = 7;
    auto jitter = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    size_t next = 0;
    for (int i = 0; i < frames; ++i) {
        const Event* event = next < events.size() && events[next].frame == i ? &events[next++] : nullptr;
        display.failing = i >= failFrom && i < failTo;
        display.now += 0.0002 + 0.0008 * jitter();
        if (event) display.now += event->stallBefore * display.period;
        const int eye = eyes.eyeFor(display.now);
        run.counted += eyes.counted();
        if (event) display.now += event->lateAfter * display.period;
        const int64_t refresh = display.current() + 1;
        run.shown[refresh] = eye;
        if (run.first < 0) run.first = refresh;
        run.last = refresh;
        display.now = display.refreshStart(refresh) + 0.1 * display.period * jitter();
        eyes.presented(display.now);
    }
    return run;
}

// Refreshes whose new frame is not the eye their parity names.
std::vector<int64_t> Wrong(const Output& run) {
    std::vector<int64_t> wrong;
    for (const auto& [refresh, eye] : run.shown)
        if (eye != int((refresh - run.first) & 1)) wrong.push_back(refresh - run.first);
    return wrong;
}

TEST(EyeSequence, TheDisplaysOwnCountKeepsTheEyesInStep) {
    // Five minutes at 120 Hz on a display 5 % slower than its mode says:
    // beyond what the present times can correct, nothing to the count.
    Output drift = Simulate(120, 114, 34200, {{500, 3}, {9000, 1.5}, {20000, 7}});
    EXPECT_EQ(drift.counted, 34200);
    EXPECT_TRUE(Wrong(drift).empty()) << Wrong(drift).size() << " refreshes with the wrong eye";

    // A present that lands a refresh late shows its eye there once; the
    // frames after it are right again.
    Output late = Simulate(60, 60, 2000, {{300, 0, 1.2}, {1200, 0, 1.4}});
    const std::vector<int64_t> wrong = Wrong(late);
    ASSERT_EQ(wrong.size(), 2u);
    EXPECT_EQ(late.shown.count(late.first + wrong[0] + 1), 1u) << "the next refresh has a frame of its own";
}

TEST(EyeSequence, WhereTheCountCannotBeReadThePresentTimesCarryOn) {
    // Not read for a second in the middle, and not at the start either.
    for (int failFrom : {0, 3000}) {
        Output run = Simulate(120, 119.88, 6000, {{100, 2}, {3050, 1}, {5000, 4}}, failFrom, failFrom + 120);
        EXPECT_EQ(run.counted, 6000 - 120) << failFrom;
        EXPECT_TRUE(Wrong(run).empty()) << failFrom << ": " << Wrong(run).size() << " wrong";
    }
    // No count at all: the clock alone, as before.
    EyeSequence eyes(60, nullptr);
    EXPECT_EQ(eyes.eyeFor(1.0), 0);
    EXPECT_FALSE(eyes.counted());
}

}  // namespace
