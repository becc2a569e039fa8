/*
 * Checks the headless device's clock, its input script and the parsing of its screen size. With a
 * script, waiting moves a simulated clock and runs the commands that fall due; without one, the
 * real clock counts. Tests that look at side effects install the device, drive it with
 * waitForInput and read the events back from a trace file of their own. Runs that end the process
 * are checked by exit status and message.
 */
#include "platform/device/headless/headless_device.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "platform/trace/trace.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

// A script that does not parse is recorded as a failure, but the test still goes on with whatever
// commands came back.
std::vector<script::Command> Commands(const char* text) {
    script::ParseResult parsed = script::ParseScript(text);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    return parsed.commands;
}

// Lines that do not parse as trace events are skipped without a failure, so the counts in the
// tests cover parsed events only.
std::vector<ovtest::TraceLine> ReadTrace(const std::string& path) {
    std::vector<ovtest::TraceLine> lines;
    std::istringstream in(ovtest::ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        ovtest::TraceLine parsed;
        if (ovtest::ParseTraceLine(line, &parsed)) lines.push_back(parsed);
    }
    return lines;
}

// Routes the trace of this process into a file of its own for one test.
class TracedTest : public ::testing::Test {
protected:
    void SetUp() override {
        tracePath_ = dir_.file("trace.jsonl");
        setenv("OCULVIEW_TRACE", tracePath_.c_str(), 1);
        // The path has to be in the environment before the trace is reopened, or the events would
        // not go to this test's file.
        ReopenTrace();
    }
    void TearDown() override {
        // The tests install devices that live on their own stack and are gone by now, so the
        // pointer is dropped before anything else runs.
        SetDeviceForTesting(nullptr);
        unsetenv("OCULVIEW_TRACE");
        ReopenTrace();
    }
    std::vector<ovtest::TraceLine> trace() { return ReadTrace(tracePath_); }

    ovtest::TempDir dir_;
    std::string tracePath_;
};

TEST(HeadlessClock, WaitStopsAtEachTimerThenRunsOut) {
    // The two waits add up to 1500 ms of simulated time, which is as far as the deadlines below
    // go.
    HeadlessDevice device(800, 600, Commands("wait 1000\nwait 500\n"));
    EXPECT_EQ(device.now(), 0u);
    // Deadlines of a timer due every 300 ms: the loop is woken at each.
    for (uint64_t deadline : {300u, 600u, 900u}) {
        device.waitForInput(deadline);
        EXPECT_EQ(device.now(), deadline);
    }
    // The first wait ends at 1000 before the timer's 1200; the next wait
    // starts there and holds until 1500.
    device.waitForInput(1200);
    EXPECT_EQ(device.now(), 1200u);
    device.waitForInput(1500);
    EXPECT_EQ(device.now(), 1500u);
    // A deadline already reached returns at once without moving the clock.
    device.waitForInput(1500);
    EXPECT_EQ(device.now(), 1500u);
}

TEST(HeadlessClock, WithoutAScriptTheRealClockRuns) {
    HeadlessDevice device(800, 600);
    const uint64_t start = device.now();
    device.waitForInput(start + 30);
    EXPECT_GE(device.now(), start + 30);
    // A wide upper bound, since a real wait of 30 ms may run long on a busy machine.
    EXPECT_LT(device.now(), start + 5000);
}

TEST_F(TracedTest, ExhaustedScriptEndsTheRunWithStatus3) {
    HeadlessDevice device(800, 600, Commands("wait 250\n"));
    SetDeviceForTesting(&device);
    // The exit happens in a child process, so this one lives on to read the trace the child wrote
    // to the same file.
    EXPECT_EXIT({ device.waitForInput(kNoDeadline); }, ::testing::ExitedWithCode(kScriptEndedStatus),
                "script has ended");
    std::vector<ovtest::TraceLine> lines = trace();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().event, "script-ended");
    EXPECT_EQ(lines.back().t, 250);
}

// No script is an empty one, once nothing is left to come; a timer still
// to come is waited for on the real clock (above).
TEST_F(TracedTest, WithoutAScriptWaitingForNothingEndsTheRunWithStatus3) {
    HeadlessDevice device(800, 600);
    SetDeviceForTesting(&device);
    EXPECT_EXIT({ device.waitForInput(kNoDeadline); }, ::testing::ExitedWithCode(kScriptEndedStatus),
                "no input script \\(OCULVIEW_SCRIPT\\)");
    std::vector<ovtest::TraceLine> lines = trace();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().event, "script-ended");
}

TEST_F(TracedTest, TimerDueAtTheWaitsEndComesBeforeTheNextCommand) {
    const std::string eyes = dir_.file("eyes.png");
    const std::string text = "wait 100\neyes " + eyes + "\nwait 50\n";
    HeadlessDevice device(800, 600, Commands(text.c_str()));
    SetDeviceForTesting(&device);
    // The deadline and the end of the first wait are both 100. The timer wins: the call returns
    // before the capture command runs.
    device.waitForInput(100);
    EXPECT_EQ(device.now(), 100u);
    EXPECT_TRUE(trace().empty()) << "the capture must wait until the timer has been delivered";
    device.waitForInput(150);  // the capture, then the second wait
    EXPECT_EQ(device.now(), 150u);
    // Without display surfaces the capture writes nothing and says so.
    EXPECT_FALSE(ovtest::FileExists(eyes));
    std::vector<ovtest::TraceLine> lines = trace();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].event, "eyes-unavailable");
    // Stamped 100 and not 150: the capture ran when the first wait was over, before the second
    // began.
    EXPECT_EQ(lines[0].t, 100);
}

TEST(HeadlessScript, BadScriptStopsTheRunWithStatus2NamingTheLine) {
    ovtest::TempDir dir;
    const std::string path = dir.file("script.txt");
    ovtest::WriteFile(path, "# start\nkey NEXT\nfly away\nkey ESCAPE\n");
    setenv("OCULVIEW_SCRIPT", path.c_str(), 1);
    EXPECT_EXIT(CreateHeadlessDevice(), ::testing::ExitedWithCode(kScriptErrorStatus),
                "OCULVIEW_SCRIPT: .*script.txt: line 3: unknown command 'fly'");
    setenv("OCULVIEW_SCRIPT", dir.file("missing.txt").c_str(), 1);
    EXPECT_EXIT(CreateHeadlessDevice(), ::testing::ExitedWithCode(kScriptErrorStatus), "missing.txt.*cannot be read");
    unsetenv("OCULVIEW_SCRIPT");
}

TEST(HeadlessScreen, SizeFromTheEnvironment) {
    // Either case of x will do, each side needs a number from 1 up, and nothing may follow the
    // second one. 16384 is still accepted, 99999 is not.
    const struct {
        const char* text;
        bool ok;
        int width, height;
    } cases[] = {
        {"1920x1080", true, 1920, 1080},
        {"640X480", true, 640, 480},
        {"1x1", true, 1, 1},
        {"16384x16384", true, 16384, 16384},
        {"0x480", false, 0, 0},
        {"640x", false, 0, 0},
        {"640*480", false, 0, 0},
        {"640x480x16", false, 0, 0},
        {"99999x2", false, 0, 0},
        {"-640x480", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(ParseScreenSize(c.text, &w, &h), c.ok) << c.text;
        // For a refused text only the result is checked, not what is left in w and h.
        if (c.ok) {
            EXPECT_EQ(w, c.width) << c.text;
            EXPECT_EQ(h, c.height) << c.text;
        }
    }
}

}  // namespace
}  // namespace ov
