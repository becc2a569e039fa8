// Deleting the current picture: the confirmation, the file that goes, and
// the timers that keep running while the box is open.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/kernel/paths.h"
#include "support/image.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using ovtest::FileExists;
using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

class Deleting : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::WriteBmp24(s_.path("a.bmp"), Image(64, 32, kRed));
        ovtest::WriteBmp24(s_.path("b.bmp"), Image(64, 32, kGreen));
        ovtest::WriteBmp24(s_.path("c.bmp"), Image(64, 32, kBlue));
    }
    std::string Eyes(const std::string& name) { return "eyes " + s_.work(name + ".png") + "\n"; }
    uint32_t Shown(const std::string& name) { return s_.eyeCentre(name); }
    RunResult Run(const std::string& script) {
        s_.script(script);
        RunResult r = s_.run();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        return r;
    }
    std::string Deleted(const RunResult& r) {
        const ovtest::TraceLine* line = r.first("file-deleted");
        return line ? line->str("path") : std::string();
    }
    Scenario s_;
};

TEST_F(Deleting, AsksWithTheNameAndDeletesOnYes) {
    RunResult r = Run("key END\nkey DELETE\nclick 6\n" + Eyes("after") + "close\n");
    const ovtest::TraceLine* box = r.first("message-box");
    ASSERT_NE(box, nullptr) << r.describe();
    EXPECT_EQ(box->str("caption"), "Delete File?");
    EXPECT_EQ(box->str("text"), "c.bmp");
    EXPECT_EQ(box->str("buttons"), "YESNO");
    EXPECT_EQ(Deleted(r), s_.path("c.bmp")) << r.describe();
    EXPECT_FALSE(FileExists(s_.path("c.bmp")));
    EXPECT_TRUE(FileExists(s_.path("b.bmp")));
    // The last of three went: the second is current and shown.
    EXPECT_EQ(Shown("after"), kGreen);
}

TEST_F(Deleting, NoLeavesEverything) {
    for (const char* answer : {"click 7\n", "key N\n"}) {
        RunResult r = Run(std::string("key NEXT\nkey DELETE\n") + answer + Eyes("after") + "close\n");
        EXPECT_NE(r.first("message-box"), nullptr) << r.describe();
        EXPECT_EQ(r.first("file-deleted"), nullptr) << answer << r.describe();
        EXPECT_TRUE(FileExists(s_.path("b.bmp"))) << answer;
        EXPECT_EQ(Shown("after"), kGreen) << answer;
    }
}

TEST_F(Deleting, TheOnlyPictureLeavesAnEmptyListAndTheScreenAsItWas) {
    remove(s_.path("b.bmp").c_str());
    remove(s_.path("c.bmp").c_str());
    RunResult r = Run("key DELETE\nclick 6\n" + Eyes("after") + "key DELETE\nkey NEXT\nkey F1\nclose\n");
    EXPECT_EQ(Deleted(r), s_.path("a.bmp")) << r.describe();
    EXPECT_EQ(r.all("message-box").size(), 1u) << r.describe();
    EXPECT_EQ(Shown("after"), kRed);
    EXPECT_EQ(r.all("beep").size(), 1u) << r.describe();
}

// The slideshow moves on while the box is open: the file that goes is the
// one the box named, and the picture shown after it stays the one the
// slideshow had reached.
TEST_F(Deleting, DeletesTheFileTheBoxNamedEvenWhenTheSlideshowMovedOn) {
    RunResult r = Run("key RETURN\nkey DELETE\nwait 4000\n" + Eyes("during") + "click 6\n" + Eyes("after") +
                      "wait 8000\n" + Eyes("later") + "close\n");
    ASSERT_NE(r.first("message-box"), nullptr) << r.describe();
    EXPECT_EQ(r.first("message-box")->str("text"), "a.bmp");
    EXPECT_EQ(Shown("during"), kGreen);
    EXPECT_EQ(Deleted(r), s_.path("a.bmp")) << r.describe();
    EXPECT_FALSE(FileExists(s_.path("a.bmp")));
    EXPECT_TRUE(FileExists(s_.path("b.bmp")));
    EXPECT_TRUE(FileExists(s_.path("c.bmp")));
    EXPECT_EQ(Shown("after"), kGreen);
    // The deletion counts as a move: the slideshow is stopped.
    EXPECT_EQ(Shown("later"), kGreen);
}

// The auto-close timer closes the viewer while the box is open: nothing
// may be deleted afterwards, whatever the box answers.
TEST_F(Deleting, NothingIsDeletedOnceTheWindowIsGone) {
    s_.args({"b.bmp", "1"});
    s_.script("key DELETE\nwait 1000\nclick 6\n");
    RunResult r = s_.run();
    EXPECT_NE(r.first("message-box"), nullptr) << r.describe();
    EXPECT_NE(r.first("window-destroyed"), nullptr) << r.describe();
    EXPECT_EQ(r.first("file-deleted"), nullptr) << r.describe();
    EXPECT_TRUE(FileExists(s_.path("b.bmp")));
    EXPECT_TRUE(r.exitStatus == 0 || r.exitStatus == 3) << r.describe();
}

// Bare names of the folder listing always mean the program's folder, not
// the current directory.
TEST_F(Deleting, AFolderNameIsDeletedInTheProgramFolderWhateverTheCurrentDirectory) {
    ovtest::TempDir elsewhere;
    ovtest::WriteBmp24(elsewhere.file("a.bmp"), Image(8, 8, kBlue));
    s_.cwd(elsewhere.path());
    RunResult r = Run("key DELETE\nclick 6\nclose\n");
    EXPECT_EQ(Deleted(r), s_.path("a.bmp")) << r.describe();
    EXPECT_FALSE(FileExists(s_.path("a.bmp")));
    EXPECT_TRUE(FileExists(elsewhere.file("a.bmp")));
}

TEST_F(Deleting, TheCommandLineFileIsNamedByItsWholePath) {
    s_.args({"c.bmp"});
    RunResult r = Run("key DELETE\nclick 6\nclose\n");
    ASSERT_NE(r.first("message-box"), nullptr) << r.describe();
    EXPECT_EQ(r.first("message-box")->str("text"), ov::ToWindowsPath(s_.path("c.bmp")));
    EXPECT_EQ(Deleted(r), s_.path("c.bmp")) << r.describe();
}

}  // namespace
