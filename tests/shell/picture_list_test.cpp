// Building the list: the folder's pictures in name order, or the one file of
// the command line.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/shell_fixture.h"
#include "shell/viewer.h"
#include "support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

class FolderList : public ::testing::Test {
protected:
    void TearDown() override { FreePictureList(); }
    void Touch(const std::string& name) { ovtest::WriteFile(folder_.file(name), "x"); }
    std::string Folder() const { return shelltest::WindowsPath(folder_.path()); }
    ovtest::TempDir folder_;
};

TEST(ComparePictureNames, FoldsOnlyAsciiLettersAndComparesUnsignedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"A.bmp", "a.BMP", 0},
        {"b.JPS", "A.bmp", 1},
        {"_x.jps", "a.jps", -1},  // '_' lies between the upper and lower case letters
        {"_x.jps", "Z.jps", -1},  // and Z folds to z, after it
        {"1.jps", "_x.jps", -1},
        {"a.jps", "a.jpsx", -1},               // a prefix sorts first
        {"z.jps", "\xC3\xA9.jps", -1},         // bytes above 127 are large, not negative
        {"\xC3\x89.jps", "\xC3\xA9.jps", -1},  // no folding outside A to Z
    };
    for (const Case& c : cases) {
        int result = ComparePictureNames(c.a, c.b);
        int sign = (result > 0) - (result < 0);
        EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
        int reverse = ComparePictureNames(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST_F(FolderList, ListsJpsAndBmpFilesMixedInOneCaseInsensitiveOrder) {
    for (const char* name : {"c.jps", "A.bmp", "b.JPS", "_u.bmp", "9.jps", "notes.txt", "d.png"}) Touch(name);
    BuildFolderList(Folder().c_str());
    EXPECT_EQ(shelltest::PictureNames(), (Names{"9.jps", "_u.bmp", "A.bmp", "b.JPS", "c.jps"}));
    EXPECT_EQ(PictureList.current, 0);
}

TEST_F(FolderList, AnEmptyOrUnknownFolderGivesAnEmptyList) {
    BuildFolderList(Folder().c_str());
    EXPECT_EQ(PictureList.count, 0);
    EXPECT_EQ(PictureList.current, -1);

    BuildFolderList((Folder() + "\\missing").c_str());
    EXPECT_EQ(PictureList.count, 0);
    EXPECT_EQ(PictureList.current, -1);

    BuildFolderList(NULL);
    EXPECT_EQ(PictureList.count, 0);
    EXPECT_EQ(PictureList.current, -1);
}

// Folders are no pictures, and a name that a path would read as a folder or
// a drive would be opened and deleted somewhere else.
TEST_F(FolderList, LeavesOutFoldersAndNamesThatAreNotBareNames) {
    Touch("a.jps");
    Touch("..\\..\\elsewhere.jps");
    Touch("C:b.bmp");
    ASSERT_EQ(mkdir(folder_.file("album.jps").c_str(), 0755), 0);
    BuildFolderList(Folder().c_str());
    EXPECT_EQ(shelltest::PictureNames(), (Names{"a.jps"}));
}

// Files that arrive between the counting and the filling pass are listed
// too: the array grows instead of being written past its end.
TEST_F(FolderList, FilesThatAppearAfterCountingAreListedToo) {
    Touch("a.jps");
    int counted = CountFolderPictures(Folder().c_str());
    ASSERT_EQ(counted, 1);
    for (int i = 0; i < 40; i++) Touch("late" + std::to_string(i) + (i % 2 ? ".jps" : ".bmp"));
    FreePictureList();
    FillFolderPictures(Folder().c_str(), counted);
    EXPECT_EQ(PictureList.count, 41);
    EXPECT_GE(PictureList.capacity, 41);
    SortPictureList();
    EXPECT_EQ(PictureList.entries[0], std::string("a.jps"));
    EXPECT_EQ(PictureList.entries[40], std::string("late9.jps"));
}

TEST_F(FolderList, FilesThatVanishAfterCountingLeaveNoEmptyEntries) {
    Touch("a.jps");
    Touch("b.bmp");
    int counted = CountFolderPictures(Folder().c_str());
    ASSERT_EQ(counted, 2);
    ASSERT_EQ(remove(folder_.file("a.jps").c_str()), 0);
    FreePictureList();
    FillFolderPictures(Folder().c_str(), counted);
    EXPECT_EQ(shelltest::PictureNames(), (Names{"b.bmp"}));
}

TEST_F(FolderList, SingleFileModeKeepsThePathAsBuilt) {
    Touch("Shot.JPS");
    // Found without regard to case, stored as the command line spelt it.
    std::string path = Folder() + "\\shot.jps";
    BuildSingleFileList(path.c_str());
    EXPECT_EQ(shelltest::PictureNames(), (Names{path}));
    EXPECT_EQ(PictureList.current, 0);

    BuildSingleFileList((Folder() + "\\missing.jps").c_str());
    EXPECT_EQ(PictureList.count, 0);
    EXPECT_EQ(PictureList.current, -1);

    // An empty name: the program directory with a trailing backslash.
    BuildSingleFileList((Folder() + "\\").c_str());
    EXPECT_EQ(PictureList.count, 0);

    BuildSingleFileList(NULL);
    EXPECT_EQ(PictureList.count, 0);
    EXPECT_EQ(PictureList.current, -1);
}

}  // namespace
