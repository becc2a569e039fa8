/*
 * Checks that the stereo mode and eye order survive a round trip through a small text file, and
 * that a file which can't be understood changes nothing. The fixture points XDG_CONFIG_HOME at a
 * temporary folder, from which StereoMemoryPath derives the file's place. Tests then either let
 * RememberStereo write the file or write its text by hand, and read it back with RecallStereo.
 */
#include "platform/device/sdl/stereo_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "support/temp_dir.h"

namespace {

using ov::stereo::Mode;
using ov::stereo::Settings;

// The configuration folder pointed at a fresh one for each test.
class StereoMemory : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    void Write(const std::string& text) {
        // Tests that write by hand don't go through RememberStereo, so the folder has to be made
        // here. On later calls it exists already and the failure doesn't matter.
        mkdir((config.path() + "/oculview").c_str(), 0700);
        std::ofstream(ov::sdl::StereoMemoryPath()) << text;
    }
    ovtest::TempDir config;
};

TEST_F(StereoMemory, WhatIsRememberedIsRecalled) {
    EXPECT_EQ(ov::sdl::StereoMemoryPath(), config.path() + "/oculview/stereo");
    Settings none;
    EXPECT_FALSE(ov::sdl::RecallStereo(&none)) << "nothing remembered yet";
    for (const Settings& kept : {Settings{Mode::AnaglyphAmberBlue, true}, Settings{Mode::SideBySide, false}}) {
        ASSERT_TRUE(ov::sdl::RememberStereo(kept));
        // Starts from values that differ from the kept ones, so a recall that reports success
        // without filling them in is noticed.
        Settings recalled{Mode::None, !kept.swapped};
        ASSERT_TRUE(ov::sdl::RecallStereo(&recalled));
        EXPECT_EQ(recalled.mode, kept.mode);
        EXPECT_EQ(recalled.swapped, kept.swapped);
    }
}

TEST_F(StereoMemory, ABrokenFileIsIgnored) {
    const char* broken[] = {
        "mode=hologram\n",
        "mode=side-by-side\nswap-eyes=maybe\n",
        "mode side-by-side\n",
        "depth=3\n",
        "\x89PNG\r\n\x1a\n",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        Write(text);
        // Neither value is a default, which shows that a failed recall leaves both alone. This
        // matters for the second text, whose mode is valid and only the next line is wrong.
        Settings settings{Mode::Checkerboard, true};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ov::sdl::RecallStereo(&settings));
        const std::string said = testing::internal::GetCapturedStderr();
        // The message has to name the file, so that the user can find what was ignored.
        EXPECT_NE(said.find(ov::sdl::StereoMemoryPath()), std::string::npos) << said;
        EXPECT_EQ(settings.mode, Mode::Checkerboard) << "left as it was";
        EXPECT_TRUE(settings.swapped);
    }
    // A folder in its place is no file of settings either.
    std::remove(ov::sdl::StereoMemoryPath().c_str());
    mkdir(ov::sdl::StereoMemoryPath().c_str(), 0700);
    Settings settings;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ov::sdl::RecallStereo(&settings));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a regular file"), std::string::npos);
}

TEST_F(StereoMemory, CommentsBlankLinesAndAMissingSettingAreFine) {
    // Spaces around the name and value and a Windows line ending are accepted. The eye order is
    // missing here, and as `settings` starts with it true, the recall itself must have set it to
    // false.
    Write("# kept by hand\n\n  mode = top-bottom \r\n");
    Settings settings{Mode::None, true};
    ASSERT_TRUE(ov::sdl::RecallStereo(&settings));
    EXPECT_EQ(settings.mode, Mode::TopBottom);
    EXPECT_FALSE(settings.swapped) << "the default";
}

}  // namespace
