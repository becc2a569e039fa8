// What the start-up code hands the viewer: the command line joined from the
// arguments, and the program's own path as it was started.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

constexpr uint32_t kRed = 0xC03030;
constexpr uint32_t kGreen = 0x30C030;

// Both eyes of a capture show this colour, within RGB565's rounding.
bool BothEyesShow(const std::string& capture, uint32_t colour) {
    Image image;
    if (!ovtest::ReadPng(capture, &image) || image.width != 1280) return false;
    for (int x : {320, 960}) {
        uint32_t c = image.at(x, 240);
        for (int shift : {16, 8, 0}) {
            if (std::abs(int((c >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 12) return false;
        }
    }
    return true;
}

TEST(KernelStartup, ArgumentWithABlankReachesTheViewerAsOneName) {
    Scenario s;
    ovtest::WriteBmp24(s.path("A.bmp"), Image(1280, 480, kGreen));  // first in folder mode
    ovtest::WriteBmp24(s.path("my pic.bmp"), Image(1280, 480, kRed));
    std::string capture = s.work("eyes.png");
    // The file named, then 1 second: the viewer closes itself, so the script
    // never runs out.
    RunResult r = s.args({"my pic.bmp", "1"}).script("wait 100\neyes " + capture + "\nwait 1000\n").run();
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_EQ(r.indexOf("script-ended"), -1) << r.describe();
    EXPECT_TRUE(BothEyesShow(capture, kRed)) << r.describe();
}

TEST(KernelStartup, ALinkToTheViewerMakesItsFolderTheProgramFolder) {
    Scenario s;
    ovtest::WriteBmp24(s.path("A.bmp"), Image(1280, 480, kGreen));
    ovtest::TempDir pictures;
    ovtest::WriteBmp24(pictures.file("B.bmp"), Image(1280, 480, kRed));
    ASSERT_EQ(symlink(s.viewer().c_str(), pictures.file("viewer").c_str()), 0);
    std::string capture = s.work("eyes.png");
    RunResult r = s.program(pictures.file("viewer"))
                      .script("wait 100\neyes " + capture + "\nkey DELETE\nclick 6\nkey ESCAPE\n")
                      .run();
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_TRUE(BothEyesShow(capture, kRed)) << r.describe();
    const ovtest::TraceLine* deleted = r.first("file-deleted");
    ASSERT_NE(deleted, nullptr) << r.describe();
    EXPECT_EQ(deleted->str("path"), pictures.file("B.bmp"));
    EXPECT_FALSE(ovtest::FileExists(pictures.file("B.bmp")));
    EXPECT_TRUE(ovtest::FileExists(s.path("A.bmp")));
}

}  // namespace
