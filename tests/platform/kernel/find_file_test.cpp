#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/kernel/wildcard.h"
#include "platform/win32.h"
#include "support/temp_dir.h"

namespace {

TEST(Wildcard, MatchesStarAndQuestionMarkFoldingOnlyAsciiLetters) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.jps", "a.jps", true},
        {"*.jps", "B.JPS", true},
        {"*.JPS", "c.jPs", true},
        {"*.jps", ".jps", true},
        {"*.jps", "a.jpsx", false},
        {"*.jps", "a.jp", false},
        {"*.jps", "jps", false},
        {"*.j?s", "a.JXS", true},
        {"*.j?s", "a.jxt", false},
        {"a*.jps", "A.JPS", true},
        {"a*.jps", "b.jps", false},
        {"ab*ba", "aba", false},
        {"*.jps", "a.jps.bmp", false},
        {"*.jps", "a.b.jps", true},
        {"?.bmp", "x.bmp", true},
        {"?.bmp", "xy.bmp", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "abcbc", true},
        {"a*b*c", "acb", false},
        {"*", "anything", true},
        {"*.*", "no-extension", true},
        {"name", "NAME", true},
        {"name", "name2", false},
        // Only A to Z fold: other bytes must be equal.
        {"\xC3\x89.jps", "\xC3\xA9.jps", false},
        {"[.jps", "{.jps", false},
        {"@.jps", "`.jps", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ov::MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    }
}

TEST(Wildcard, ManyStarsStayFast) {
    std::string name(5000, 'a');
    EXPECT_FALSE(ov::MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*b", name));
}

std::vector<std::string> Find(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    std::sort(names.begin(), names.end());
    return names;
}

class FindFile : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.JPS", "A.bmp", "c.jps", "d.jpsx", "e.txt", "noext"}) {
            ovtest::WriteFile(folder.file(name), name);
        }
        mkdir(folder.file("sub.jps").c_str(), 0755);
    }
    // The viewer's form of the folder: backslashes throughout.
    std::string windows(const std::string& name) const { return ov::ToWindowsPath(folder.file(name)); }

    ovtest::TempDir folder;
};

TEST_F(FindFile, MatchesPatternsWithoutRegardToCase) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Find(windows("*.jps")), (V{"b.JPS", "c.jps", "sub.jps"}));
    EXPECT_EQ(Find(windows("*.BMP")), (V{"A.bmp"}));
    EXPECT_EQ(Find(windows("?.jps")), (V{"b.JPS", "c.jps"}));
    EXPECT_EQ(Find(windows("C.JPS")), (V{"c.jps"}));
    EXPECT_EQ(Find(folder.file("*.jps")), (V{"b.JPS", "c.jps", "sub.jps"}));
}

TEST_F(FindFile, StarListsDotEntriesLikeWindows) {
    std::vector<std::string> all = Find(windows("*"));
    EXPECT_EQ(all, (std::vector<std::string>{".", "..", "A.bmp", "b.JPS", "c.jps", "d.jpsx", "e.txt", "noext",
                                             "sub.jps"}));
}

TEST_F(FindFile, FillsNameAttributesAndSize) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(windows("e.TXT").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "e.txt");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_FALSE(FindNextFileA(find, &data));
    EXPECT_TRUE(FindClose(find));

    find = FindFirstFileA(windows("SUB.jps").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
}

TEST_F(FindFile, NothingMatchingIsFileNotFound) {
    WIN32_FIND_DATAA data;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FindFirstFileA(windows("*.png").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A path ending in a separator names no file.
    EXPECT_EQ(FindFirstFileA((windows("") + "").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA(windows("missing\\*.jps").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(FindFile, FilesRemovedDuringTheSearchAreLeftOut) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(windows("?.jps").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::string other = std::string(data.cFileName) == "c.jps" ? "b.JPS" : "c.jps";
    ASSERT_EQ(remove(folder.file(other).c_str()), 0);
    EXPECT_FALSE(FindNextFileA(find, &data));
    FindClose(find);
}

TEST(FindFileRelative, BareNamesSearchTheCurrentFolder) {
    ovtest::TempDir folder;
    ovtest::WriteFile(folder.file("x.jps"), "x");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    std::vector<std::string> names = Find("*.JPS");
    std::vector<std::string> dotted = Find(".\\X.jps");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(names, std::vector<std::string>{"x.jps"});
    EXPECT_EQ(dotted, std::vector<std::string>{"x.jps"});
}

}  // namespace
