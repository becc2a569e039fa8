// A device for USER tests: a virtual clock and a list of steps fed to the
// message loop one at a time, the way the headless script feeds it.
#ifndef TESTS_PLATFORM_USER_TEST_DEVICE_H
#define TESTS_PLATFORM_USER_TEST_DEVICE_H

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/trace/trace.h"
#include "platform/user/window_table.h"
#include "platform/win32.h"
#include "support/temp_dir.h"

namespace usertest {

class TestDevice : public ov::Device {
public:
    int desktopWidth() const override { return 1280; }
    int desktopHeight() const override { return 720; }
    uint64_t now() override { return now_; }

    void waitForInput(uint64_t deadline) override {
        ++waits;
        if (!steps_.empty()) {
            Step& step = steps_.front();
            if (step.action) {
                auto action = std::move(step.action);
                steps_.pop_front();
                action();
                return;
            }
            // A wait stops at the next timer, as the script's wait does.
            uint64_t target = step.until;
            if (deadline < target) {
                now_ = deadline;
                return;
            }
            now_ = target;
            steps_.pop_front();
            return;
        }
        if (deadline != ov::kNoDeadline) {
            now_ = deadline;
            return;
        }
        // Nothing will ever come: end the loop instead of hanging the test.
        starved = true;
        PostQuitMessage(99);
    }

    void showFrame(const std::shared_ptr<const ov::Frame>& shown) override {
        frame = shown;
        ++frames;
    }
    void beep() override { ++beeps; }
    bool stereoChainAvailable(ov::stereo::Mode) override { return true; }

    // The next steps: run an action (input), or let time pass.
    void then(std::function<void()> action) { steps_.push_back(Step{std::move(action), 0}); }
    void wait(uint64_t ms) {
        uint64_t start = steps_.empty() ? now_ : lastEnd();
        steps_.push_back(Step{nullptr, start + ms});
    }
    bool idle() const { return steps_.empty(); }

    uint64_t now_ = 0;
    int waits = 0;
    int beeps = 0;
    int frames = 0;
    std::shared_ptr<const ov::Frame> frame;  // the last one shown
    bool starved = false;

private:
    struct Step {
        std::function<void()> action;
        uint64_t until;
    };
    uint64_t lastEnd() const {
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
            if (!it->action) return it->until;
        return now_;
    }
    std::deque<Step> steps_;
};

// One recorded message of a window procedure.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    uint64_t time;
};

// Forgets what the recording window procedure saw (recording_window.h).
void ResetRecorder();

// Each test starts with a fresh session on its own device and trace file.
class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRecorder();
        ov::SetDeviceForTesting(&device);
        setenv("OCULVIEW_TRACE", traceDir.file("trace.jsonl").c_str(), 1);
        ov::ReopenTrace();
    }
    void TearDown() override {
        ov::user::ResetUserStateForTesting();
        ResetRecorder();
        ov::SetDeviceForTesting(nullptr);
        unsetenv("OCULVIEW_TRACE");
        ov::ReopenTrace();
    }

    std::vector<std::string> TraceLines() const;
    // The events of the trace, blank-separated, without the clock.
    std::string TraceEvents() const;

    TestDevice device;
    ovtest::TempDir traceDir;
};

}  // namespace usertest

#endif
