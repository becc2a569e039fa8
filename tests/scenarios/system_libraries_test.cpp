// The font, PNG and SDL libraries are opened only when text is drawn, a
// capture written or a window shown; the real viewer is run with one of them
// missing.
#include <gtest/gtest.h>

#include <string>

#include "support/image.h"
#include "support/scenario.h"

namespace {

// White pixels of the left eye of an eyes capture of the no-picture screen.
int WhiteInLeftEye(const ovtest::Image& eyes) {
    int white = 0;
    for (int y = 0; y < eyes.height; ++y)
        for (int x = 0; x < eyes.width / 2; ++x) white += eyes.at(x, y) == 0xFFFFFFu;
    return white;
}

TEST(SystemLibraries, WithoutAFontLibraryTheNoPictureScreenShowsNoTextAndSaysWhy) {
    const struct { const char* soname; } cases[] = {{"libfreetype.so.6"}, {"libfontconfig.so.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.soname);
        ovtest::Scenario scenario;
        const std::string eyes = scenario.work("eyes.png");
        scenario.env("OCULVIEW_FAULTS", std::string("dlopen.") + c.soname)
            .env("OCULVIEW_STEREO", "side-by-side")
            .script("eyes " + eyes + "\nkey ESCAPE\n");
        ovtest::RunResult run = scenario.run();
        ASSERT_EQ(run.exitStatus, 0) << run.describe();
        EXPECT_NE(run.stdErr.find(std::string("text is not drawn: ") + c.soname), std::string::npos) << run.stdErr;
        EXPECT_EQ(run.stdErr.find("no font found"), std::string::npos) << "said once: " << run.stdErr;
        ovtest::Image image;
        ASSERT_TRUE(ovtest::ReadPng(eyes, &image)) << run.describe();
        EXPECT_EQ(WhiteInLeftEye(image), 0);
        EXPECT_EQ(image.at(320, 240), 0u);
    }
}

TEST(SystemLibraries, TheNoPictureTextIsDrawnWhenTheFontLibrariesAreOpenedOnFirstUse) {
    ovtest::Scenario scenario;
    const std::string eyes = scenario.work("eyes.png");
    scenario.env("OCULVIEW_STEREO", "side-by-side").script("eyes " + eyes + "\nkey ESCAPE\n");
    ovtest::RunResult run = scenario.run();
    ASSERT_EQ(run.exitStatus, 0) << run.describe();
    EXPECT_EQ(run.stdErr.find("text is not drawn"), std::string::npos) << run.stdErr;
    ovtest::Image image;
    ASSERT_TRUE(ovtest::ReadPng(eyes, &image)) << run.describe();
    EXPECT_GT(WhiteInLeftEye(image), 100);
}

TEST(SystemLibraries, WithoutThePngLibraryACaptureFailsWithTheReasonAndLeavesNoFile) {
    ovtest::Scenario scenario;
    const std::string screen = scenario.work("screen.png");
    scenario.env("OCULVIEW_FAULTS", "dlopen.libpng16.so.16").script("screen " + screen + "\nkey ESCAPE\n");
    ovtest::RunResult run = scenario.run();
    // A capture that cannot be written ends the run with status 2, as any lost output does.
    EXPECT_EQ(run.exitStatus, 2) << run.describe();
    EXPECT_NE(run.stdErr.find(": line 1: cannot write " + screen + ": libpng16.so.16"), std::string::npos)
        << run.stdErr;
    EXPECT_FALSE(ovtest::FileExists(screen));
    EXPECT_FALSE(ovtest::FileExists(screen + ".part"));
}

TEST(SystemLibraries, WithoutSdlTheViewerSaysInOneLineThatNoDisplayOpensAndWhy) {
    ovtest::Scenario scenario;
    scenario.env("OCULVIEW_DEVICE", "sdl").env("OCULVIEW_FAULTS", "dlopen.libSDL2-2.0.so.0").env("DISPLAY", ":0");
    ovtest::RunResult run = scenario.run();
    if (run.stdErr.find("built without SDL2") != std::string::npos) GTEST_SKIP() << "no sdl device in this build";
    EXPECT_EQ(run.exitStatus, 4) << run.describe();  // as any run that shows nothing
    EXPECT_EQ(run.first("window-created"), nullptr) << run.describe();
    EXPECT_NE(run.stdErr.find("oculview: cannot open a display: libSDL2-2.0.so.0: cannot open shared object file; "
                              "set OCULVIEW_DEVICE=headless"),
              std::string::npos)
        << run.stdErr;
}

}  // namespace
