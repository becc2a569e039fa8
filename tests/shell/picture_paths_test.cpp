// Directory parts, the program directory, and the path a list entry is
// opened and deleted under.
#include <string>

#include <gtest/gtest.h>

#include "shell/shell_fixture.h"
#include "shell/viewer.h"
#include "support/temp_dir.h"

namespace {

// Shared by two tables. In the one for ResolvePicturePath, `directory` holds the whole expected
// path, and an empty one stands for the program folder followed by `path`.
struct DirectoryCase {
    const char* path;
    const char* directory;
};

TEST(GetDirectoryPart, GivesTheDirectoryOfEveryKindOfPath) {
    // A root keeps its separator, since "C:" without it means the current directory of that drive,
    // which is written "C:." here. In "a;b\\c.jps" only "a" is left before the ';', a bare name,
    // hence ".".
    const DirectoryCase cases[] = {
        {"C:\\Pics\\a.jps", "C:\\Pics"},
        {"C:\\a.jps", "C:\\"},
        {"\\a.jps", "\\"},
        {"C:a.jps", "C:."},
        {"a.jps", "."},
        {".\\a.jps", "."},
        {"..\\a.jps", ".."},
        {"C:\\Pics\\", "C:\\Pics"},
        {"C:\\Pics\\..", "C:\\Pics\\.."},
        {"", "."},
        // The path ends at its first ';'.
        {"C:\\Pics\\a.jps;C:\\Other\\b.jps", "C:\\Pics"},
        {"a;b\\c.jps", "."},
        {"/home/u/a.jps", "/home/u"},
        {"/a.jps", "/"},
    };
    for (const DirectoryCase& c : cases) {
        // The filler shows that the result is really written, even for the empty path, which must
        // give ".".
        char destination[MAX_PATH] = "unchanged";
        EXPECT_EQ(GetDirectoryPart(destination, c.path), 1) << c.path;
        EXPECT_STREQ(destination, c.directory) << c.path;
    }
}

// A refusal returns 0 and empties the destination, so the old content cannot be taken for a
// directory.
TEST(GetDirectoryPart, RefusesADirectoryThatDoesNotFit) {
    std::string longPath = std::string(300, 'x') + "\\a.jps";
    char destination[MAX_PATH] = "unchanged";
    EXPECT_EQ(GetDirectoryPart(destination, longPath.c_str()), 0);
    EXPECT_STREQ(destination, "");

    // 258 characters and a drive's "." appended still fit 260 bytes.
    std::string drive = std::string(257, 'd') + ":";
    EXPECT_EQ(GetDirectoryPart(destination, (drive + "a.jps").c_str()), 1);
    EXPECT_EQ(std::string(destination), drive + ".");
    // One character more than the case above: 259 and the "." make 260, which leaves no byte for
    // the terminator.
    std::string tooLongDrive = std::string(258, 'd') + ":";
    EXPECT_EQ(GetDirectoryPart(destination, (tooLongDrive + "a.jps").c_str()), 0);
}

// The program path is state of the whole process, so it is set again for each test.
// ProgramFolder() ends in a backslash, and names can be appended to it directly.
class PicturePaths : public ::testing::Test {
protected:
    void SetUp() override { shelltest::PlaceProgramIn(folder_.path()); }
    std::string ProgramFolder() const { return shelltest::WindowsPath(folder_.path()) + "\\"; }
    ovtest::TempDir folder_;
};

TEST_F(PicturePaths, ProgramDirectoryEndsInABackslash) {
    char destination[MAX_PATH];
    ASSERT_EQ(GetProgramDirectory(destination), 1);
    EXPECT_EQ(std::string(destination), ProgramFolder());
}

TEST_F(PicturePaths, BareNamesLiveInTheProgramDirectoryOthersStayAsTheyAre) {
    // A bare name is appended exactly as spelt: ".\\a.jps" keeps its dot, and the ';' in
    // "..;x.bmp" does not end the path as it does in GetDirectoryPart. Any other directory part,
    // even the relative "sub", leaves the path alone.
    const DirectoryCase cases[] = {
        {"a.jps", ""},
        {".\\a.jps", ""},
        {"..;x.bmp", ""},
        {"C:\\Pics\\a.jps", "C:\\Pics\\a.jps"},
        {"sub\\a.jps", "sub\\a.jps"},
        {"/srv/pics/a.jps", "/srv/pics/a.jps"},
    };
    for (const DirectoryCase& c : cases) {
        char destination[MAX_PATH];
        ASSERT_EQ(ResolvePicturePath(c.path, destination), 1) << c.path;
        std::string expected = c.directory[0] ? c.directory : ProgramFolder() + c.path;
        EXPECT_EQ(std::string(destination), expected) << c.path;
    }
}

TEST_F(PicturePaths, APathThatDoesNotFitIsRefusedNotCut) {
    char destination[MAX_PATH];
    // The longest name that fits beside the folder and the terminator: with a folder of 30
    // characters, 260 - 1 - 30 = 229. The result then has exactly 259 characters, and one more
    // must be refused.
    size_t room = MAX_PATH - 1 - ProgramFolder().size();
    std::string fits(room, 'n');
    ASSERT_EQ(ResolvePicturePath(fits.c_str(), destination), 1);
    EXPECT_EQ(std::string(destination), ProgramFolder() + fits);

    std::string tooLong(room + 1, 'n');
    EXPECT_EQ(ResolvePicturePath(tooLong.c_str(), destination), 0);
    EXPECT_STREQ(destination, "");

    // The limit also holds for a path that is passed through unchanged: this one has 3 + 260 + 6 =
    // 269 characters.
    std::string longFull = "C:\\" + std::string(MAX_PATH, 'p') + "\\a.jps";
    EXPECT_EQ(ResolvePicturePath(longFull.c_str(), destination), 0);
    EXPECT_STREQ(destination, "");
}

// The folder is never created; only its name counts. When the program directory itself does not
// fit, even a short bare name has to fail and leave an empty destination.
TEST(PicturePathsOfALongProgramFolder, AreRefused) {
    ovtest::TempDir base;
    std::string folder = base.path() + "/" + std::string(250, 'f');
    shelltest::PlaceProgramIn(folder);
    char destination[MAX_PATH];
    EXPECT_EQ(GetProgramDirectory(destination), 0);
    EXPECT_EQ(ResolvePicturePath("a.jps", destination), 0);
    EXPECT_STREQ(destination, "");
}

// A program folder whose name holds a ';' is still the program folder: the
// bare names of its listing must not land one folder up.
TEST(PicturePathsOfAFolderWithASemicolon, StayInThatFolder) {
    ovtest::TempDir base;
    // Cut at the ';', the program's path would end in "pics", and its directory part would be the
    // base folder.
    std::string folder = base.path() + "/pics;old";
    shelltest::PlaceProgramIn(folder);
    char destination[MAX_PATH];
    ASSERT_EQ(ResolvePicturePath("a.jps", destination), 1);
    EXPECT_EQ(std::string(destination), shelltest::WindowsPath(folder) + "\\a.jps");
}

}  // namespace
