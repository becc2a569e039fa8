// The headless device as the viewer meets it: the real program, run on a
// script in an empty picture folder.
#include <gtest/gtest.h>

#include "support/image.h"
#include "support/scenario.h"

namespace {

TEST(HeadlessRun, ExhaustedScriptEndsWithStatus3) {
    ovtest::Scenario scenario;
    scenario.script("# nothing but time\nwait 2500\n");
    ovtest::RunResult run = scenario.run();
    ASSERT_FALSE(run.timedOut) << run.describe();
    EXPECT_EQ(run.exitStatus, 3) << run.describe();
    const ovtest::TraceLine* ended = run.first("script-ended");
    ASSERT_NE(ended, nullptr) << run.describe();
    EXPECT_EQ(ended->t, 2500);
    EXPECT_NE(run.stdErr.find("script has ended"), std::string::npos) << run.stdErr;
    const ovtest::TraceLine* exit = run.first("exit");
    ASSERT_NE(exit, nullptr) << run.describe();
    EXPECT_EQ(exit->num("code"), 3);
}

TEST(HeadlessRun, UnknownCommandStopsTheRunWithStatus2NamingTheLine) {
    ovtest::Scenario scenario;
    scenario.script("wait 10\n\n# then\nkey NEXT\njump 3\nkey ESCAPE\n");
    ovtest::RunResult run = scenario.run();
    EXPECT_EQ(run.exitStatus, 2) << run.describe();
    EXPECT_NE(run.stdErr.find("line 5"), std::string::npos) << run.stdErr;
    EXPECT_NE(run.stdErr.find("jump"), std::string::npos) << run.stdErr;
    EXPECT_EQ(run.first("window-created"), nullptr) << "nothing runs before the script is known good";
}

TEST(HeadlessRun, CapturesTheNoPictureScreenForEachEyeAndTheScreen) {
    ovtest::Scenario scenario;
    const std::string eyes = scenario.work("eyes.png");
    const std::string screen = scenario.work("screen.png");
    scenario.env("OCULVIEW_STEREO", "side-by-side")
        .script("eyes " + eyes + "\nscreen " + screen + "\nkey ESCAPE\n");
    ovtest::RunResult run = scenario.run();
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    ovtest::Image image;
    ASSERT_TRUE(ovtest::ReadPng(eyes, &image)) << run.describe();
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 480);
    // White text from (300, 230) in both eyes, on black.
    for (int eye = 0; eye < 2; ++eye) {
        int white = 0, left = 1 << 30, top = 1 << 30;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                uint32_t c = image.at(eye * 640 + x, y);
                if (c == 0xFFFFFF) {
                    ++white;
                    left = std::min(left, x);
                    top = std::min(top, y);
                } else if (y < 230 || x < 300) {
                    EXPECT_EQ(c, 0u) << eye << " " << x << "," << y;
                }
            }
        EXPECT_GT(white, 100) << eye;
        EXPECT_GE(left, 300);
        EXPECT_LE(left, 303);
        EXPECT_GE(top, 230);
        EXPECT_LE(top, 236);
    }
    // The side-by-side output frame is the screen in exclusive mode.
    ovtest::Image shown;
    ASSERT_TRUE(ovtest::ReadPng(screen, &shown));
    EXPECT_EQ(shown.width, 1280);
    EXPECT_EQ(shown.height, 480);
    EXPECT_EQ(shown.rgb, image.rgb);
}

TEST(HeadlessRun, EyesWithoutAStereoChainTraceUnavailable) {
    ovtest::Scenario scenario;
    const std::string eyes = scenario.work("eyes.png");
    const std::string screen = scenario.work("screen.png");
    scenario.env("OCULVIEW_STEREO", "none").script("eyes " + eyes + "\nscreen " + screen + "\nkey RETURN\n");
    ovtest::RunResult run = scenario.run();
    EXPECT_FALSE(ovtest::FileExists(eyes));
    int box = run.indexOf("message-box");
    int unavailable = run.indexOf("eyes-unavailable");
    ASSERT_GE(box, 0) << run.describe();
    EXPECT_GT(unavailable, box) << run.describe();
    // The box is on the screen over the black display mode.
    ovtest::Image shown;
    ASSERT_TRUE(ovtest::ReadPng(screen, &shown)) << run.describe();
    EXPECT_EQ(shown.width, 640);
    EXPECT_EQ(shown.height, 480);
    EXPECT_EQ(shown.at(0, 0), 0u);
    int face = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) face += shown.at(x, y) == 0xC0C0C0u;
    EXPECT_GT(face, 5000) << "the box's face";
}

}  // namespace
