// Boxes and dialogs opened and answered many times in a row on a real X
// display, with a window manager and without: every window the device made
// and dropped on the way must leave the X connection clean.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "scenarios/sdl_xvfb.h"
#include "support/paths.h"
#include "support/scenario.h"

namespace {

using namespace ovtest;
using namespace ovtest::xvfb;

constexpr int kRounds = 200;

void MakeSamples(const Scenario& scenario) {
    const std::string tool = BinaryDir() + "/tools/samples/make_samples";
    ASSERT_EQ(std::system((tool + " '" + scenario.folder() + "' >/dev/null").c_str()), 0) << tool;
}

// Waits until the window with the keyboard focus is named `title`.
bool WaitForFocus(const Server& server, const std::string& title) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::string name;
        if (server.xdotool({"getwindowfocus", "getwindowname"}, &name) && name == title + "\n") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class SdlStress : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is needed with Xvfb";
        server_ = std::make_unique<Server>(1280, 720);
        ASSERT_TRUE(server_->ok()) << server_->error();
        if (GetParam()) {
            manager_ = std::make_unique<WindowManager>(*server_);
            if (!manager_->ok()) GTEST_SKIP() << "openbox is not installed";
        }
    }
    std::unique_ptr<Server> server_;
    std::unique_ptr<WindowManager> manager_;
};

TEST_P(SdlStress, TheDeleteBoxOpenedAndAnsweredTimeAfterTime) {
    Scenario real;
    MakeSamples(real);
    Viewer viewer(*server_, real, {});
    ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(server_->xdotool({"key", "Delete"}));
        ASSERT_TRUE(viewer.waitFor("message-box", round)) << viewer.describe();
        ASSERT_TRUE(server_->xdotool({"key", "n"}));
        ASSERT_TRUE(viewer.waitFor("message-box-ended", round)) << viewer.describe();
    }
    ASSERT_TRUE(server_->xdotool({"key", "Escape"}));
    EXPECT_EQ(viewer.waitExit(), 0) << viewer.describe();
    EXPECT_EQ(viewer.count("file-deleted"), 0);
    EXPECT_EQ(viewer.stdErr(), "");
}

// The prompt before the main window exists, then the hint after it has gone.
TEST_P(SdlStress, BothFirstRunDialogsTimeAfterTime) {
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        Scenario real;
        Viewer viewer(*server_, real, {"-R"});
        // Answered once a person could see them.
        ASSERT_TRUE(viewer.waitFor("dialog")) << viewer.describe();
        ASSERT_TRUE(WaitForFocus(*server_, "Binovue Viewer"));
        ASSERT_TRUE(server_->xdotool({"key", "Return"}));
        ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
        ASSERT_TRUE(server_->xdotool({"key", "Escape"}));
        ASSERT_TRUE(viewer.waitFor("dialog", 2)) << viewer.describe();
        ASSERT_TRUE(WaitForFocus(*server_, "Binovue Viewer"));
        ASSERT_TRUE(server_->xdotool({"key", "Return"}));
        ASSERT_EQ(viewer.waitExit(), 0) << viewer.describe();
        ASSERT_EQ(viewer.count("dialog-ended"), 2) << viewer.describe();
        ASSERT_EQ(viewer.stdErr(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, SdlStress, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Openbox" : "None");
                         });

}  // namespace
