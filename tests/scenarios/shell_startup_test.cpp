// The viewer's start-up, its main window and the ways it closes.
#include <string>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/scenario.h"

namespace {

using ovtest::RunResult;
using ovtest::Scenario;

// Runs the viewer on a scripted clock and judges it by its exit status, its trace and, in the last
// test, a capture of the eyes. A Scenario collects environment, arguments, files and script, and
// run() then starts the viewer with them. Status 0 means that something closed the viewer, status
// 3 that the script ran out while it was still waiting. A lookup by event name gives null when the
// event is absent, so a result is checked before its fields are read.
TEST(ShellStartUp, OpensOneFullScreenWindowAndClosesOnRequest) {
    Scenario s;
    s.env("OCULVIEW_SCREEN", "1280x1024").script("close\n");
    RunResult r = s.run();
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    const ovtest::TraceLine* created = r.first("window-created");
    ASSERT_NE(created, nullptr) << r.describe();
    EXPECT_EQ(created->str("class"), "OculView");
    EXPECT_EQ(created->str("title"), "Tavrel Binovue-Screenshot Viewer");
    EXPECT_EQ(created->num("x"), 0);
    EXPECT_EQ(created->num("y"), 0);
    EXPECT_EQ(created->num("width"), 1280);
    EXPECT_EQ(created->num("height"), 1024);
    // first() would be content with several windows, so the count is checked as well.
    EXPECT_EQ(r.all("window-created").size(), 1u) << r.describe();

    int destroyed = r.indexOf("window-destroyed");
    int exited = r.indexOf("exit");
    // Both positions index the trace below, so a wrong order has to stop the test here. A position
    // greater than that of the creation, which was found above, is a valid index.
    ASSERT_GT(destroyed, r.indexOf("window-created")) << r.describe();
    ASSERT_GT(exited, destroyed) << r.describe();
    EXPECT_EQ(r.trace[size_t(destroyed)].str("class"), "OculView");
    EXPECT_EQ(r.trace[size_t(exited)].num("code"), 0);
}

TEST(ShellStartUp, AScriptThatEndsWhileTheViewerWaitsEndsTheRun) {
    Scenario s;
    s.script("wait 100\n");
    RunResult r = s.run();
    EXPECT_EQ(r.exitStatus, 3) << r.describe();
    EXPECT_NE(r.first("script-ended"), nullptr) << r.describe();
    EXPECT_EQ(r.first("window-destroyed"), nullptr) << r.describe();
}

TEST(ShellStartUp, EscapeAndF12Close) {
    for (const char* key : {"ESCAPE", "F12"}) {
        Scenario s;
        // The script holds no close command, so status 0 has to come from the key.
        s.script(std::string("key ") + key + "\n");
        RunResult r = s.run();
        EXPECT_EQ(r.exitStatus, 0) << key << "\n" << r.describe();
        EXPECT_NE(r.first("window-destroyed"), nullptr) << key << "\n" << r.describe();
        EXPECT_NE(r.first("display-restored"), nullptr) << key << "\n" << r.describe();
    }
}

// The seconds after the file name close the viewer, whether or not the
// file exists; the period is exactly seconds x 1000 ms.
TEST(ShellStartUp, TheAutoCloseTimerClosesAfterTheGivenSeconds) {
    for (bool fileExists : {true, false}) {
        Scenario s;
        if (fileExists) ovtest::WriteBmp24(s.path("a.bmp"), ovtest::Image(64, 32, 0xFF0000));
        // One millisecond short of 2 x 1000: the script ends with the viewer still open, hence
        // status 3.
        s.args({"a.bmp", "2"}).script("wait 1999\n");
        RunResult early = s.run();
        EXPECT_EQ(early.exitStatus, 3) << early.describe();

        // The second wait brings the clock to 1999 + 1 = 2000 ms, when the timer is due. Arguments
        // and file carry over from the first run.
        s.script("wait 1999\nwait 1\n");
        RunResult r = s.run();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        const ovtest::TraceLine* destroyed = r.first("window-destroyed");
        ASSERT_NE(destroyed, nullptr) << r.describe();
        EXPECT_EQ(destroyed->t, 2000) << r.describe();
    }
}

TEST(ShellStartUp, LettersInsteadOfSecondsLeaveTheViewerOpen) {
    Scenario s;
    ovtest::WriteBmp24(s.path("a.bmp"), ovtest::Image(64, 32, 0xFF0000));
    // Letters read as 0 seconds, which sets no timer, so even 100 s of waiting closes nothing.
    s.args({"a.bmp", "soon"}).script("wait 100000\n");
    RunResult r = s.run();
    EXPECT_EQ(r.exitStatus, 3) << r.describe();
    EXPECT_EQ(r.first("window-destroyed"), nullptr) << r.describe();
}

// A file named on the command line that does not exist gives the
// no-picture screen, not an error.
TEST(ShellStartUp, AMissingCommandLineFileGivesTheNoPictureScreen) {
    Scenario s;
    ovtest::WriteBmp24(s.path("other.bmp"), ovtest::Image(64, 32, 0xFF0000));
    s.args({"missing.bmp"}).script("eyes " + s.work("eyes.png") + "\nclose\n");
    RunResult r = s.run();
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_EQ(r.first("message-box"), nullptr) << r.describe();
    ovtest::Image eyes;
    ASSERT_TRUE(ovtest::ReadPng(s.work("eyes.png"), &eyes)) << r.describe();
    // Black, never the red of the folder's other picture.
    EXPECT_EQ(eyes.at(10, 10), 0x000000u);
    EXPECT_EQ(eyes.at(650, 10), 0x000000u);
}

}  // namespace
