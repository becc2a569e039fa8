/*
 * Checks file searches from the pattern matcher up to the find calls and the folder readings they
 * share. The small fixture covers matching, errors and single descriptions; the large one gives
 * each file its own size and time and compares every match with that record. The settled fixture
 * builds on the large one and replaces the clock, so that a test decides when a shared reading is
 * too old. Tests that change the folder must change the expected record to suit, or leave it alone
 * on purpose to show that an old reading was used.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/folder_snapshot.h"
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
    // The parts around a star may not overlap: "ab*ba" needs at least four characters, so "aba"
    // fails though it begins with "ab" and ends with "ba". In "abcbc" the first "c" is not the
    // end, so a star has to stretch further before "a*b*c" fits.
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
    // With no "b" in the name the match must fail, and a matcher that tried every way of sharing
    // the letters among the stars would practically never finish.
    std::string name(5000, 'a');
    EXPECT_FALSE(ov::MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*b", name));
}

// Collects all names a pattern finds, sorted so that tests do not depend on the order of the
// folder. No match and a failed search both give an empty list. A search that began must end with
// the error for no more files, which is checked before FindClose can change it.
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
            // Each file holds its own name, which gives it a known size.
            ovtest::WriteFile(folder.file(name), name);
        }
        // A folder with a matching extension shows that searches return folders as well as files.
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
    // A path with forward slashes finds the same files.
    EXPECT_EQ(Find(folder.file("*.jps")), (V{"b.JPS", "c.jps", "sub.jps"}));
}

TEST_F(FindFile, StarListsDotEntriesLikeWindows) {
    std::vector<std::string> all = Find(windows("*"));
    EXPECT_EQ(all,
              (std::vector<std::string>{".", "..", "A.bmp", "b.JPS", "c.jps", "d.jpsx", "e.txt", "noext", "sub.jps"}));
}

TEST_F(FindFile, FillsNameAttributesAndSize) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(windows("e.TXT").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "e.txt");
    // The five bytes are the text "e.txt".
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_NORMAL));
    // The high half counts steps of about seven minutes since 1601, so it is zero only for a time
    // that was never filled in.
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
    // Either name may come first, so the one not yet returned is removed. The search must then end
    // instead of reporting a file that is gone.
    std::string other = std::string(data.cFileName) == "c.jps" ? "b.JPS" : "c.jps";
    ASSERT_EQ(remove(folder.file(other).c_str()), 0);
    EXPECT_FALSE(FindNextFileA(find, &data));
    FindClose(find);
}

// A folder with far more matches than a search looks up one at a time, each
// with a size, a write time and attributes of its own, so that a description
// handed out for the wrong entry shows.
class FindFileManyMatches : public ::testing::Test {
protected:
    struct Expected {
        uint64_t size;
        int64_t written;  // seconds since 1970
        DWORD attributes;
    };

    void SetUp() override {
        for (int i = 0; i < 400; ++i) {
            char name[32];
            // Numbers 3, 53 and so on up to 353 get a dot name with capitals in the extension, so
            // eight of the 400 are hidden files.
            std::snprintf(name, sizeof name, i % 50 == 3 ? ".hidden-%03d.JPS" : "shot-%03d.jps", i);
            Add(name, i);
            std::snprintf(name, sizeof name, "other-%03d.bmp", i);
            // These files must never turn up, so a description taken by position in the folder and
            // not by match would go wrong.
            ovtest::WriteFile(folder.file(name), "not a match");
        }
        for (int i = 0; i < 5; ++i) {
            std::string name = "folder-" + std::to_string(i) + ".jps";
            ASSERT_EQ(mkdir(folder.file(name).c_str(), 0755), 0);
            SetTime(name, 1000000000 + i);
            // Folders are expected to report size 0, whatever the file system says.
            expected[name] = {0, 1000000000 + i, FILE_ATTRIBUTE_DIRECTORY};
        }
        // A link is described by the file it names.
        ASSERT_EQ(symlink("shot-010.jps", folder.file("link.jps").c_str()), 0);
        // The link shares the record of its target: 30 bytes, written at 1200036770, with no
        // special attribute.
        expected["link.jps"] = expected["shot-010.jps"];
    }

    void Add(const std::string& name, int i) {
        ovtest::WriteFile(folder.file(name), std::string(size_t(i) * 3, 'p'));
        int64_t written = 1200000000 + int64_t(i) * 3677;
        // The time is set after the content, because writing would change it. The chmod below
        // leaves it alone.
        SetTime(name, written);
        DWORD attributes = name[0] == '.' ? FILE_ATTRIBUTE_HIDDEN : 0;
        if (i % 7 == 0) {
            chmod(folder.file(name).c_str(), 0444);
            attributes |= FILE_ATTRIBUTE_READONLY;
        }
        // The normal attribute stands only when no other does. Number 203 is both a dot name and a
        // multiple of 7, so it is hidden and read-only at once.
        expected[name] = {uint64_t(i) * 3, written, attributes ? attributes : FILE_ATTRIBUTE_NORMAL};
    }

    void SetTime(const std::string& name, int64_t seconds) {
        // The first entry is the access time and the second the write time; both get whole
        // seconds.
        struct timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, folder.file(name).c_str(), times, 0), 0);
    }

    // Searches "*.jps" and checks every description against what was made.
    std::vector<std::string> SearchAndCheck() {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(ov::ToWindowsPath(folder.file("*.jps")).c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            names.push_back(data.cFileName);
            auto it = expected.find(data.cFileName);
            if (it == expected.end()) {
                ADD_FAILURE() << "unexpected match " << data.cFileName;
                // In a do loop this goes on to the condition, so the next match is still fetched.
                continue;
            }
            const Expected& e = it->second;
            // File times count steps of 100 nanoseconds since 1601, so the seconds are scaled and
            // the span up to 1970 is added: 1000000000 becomes 126444736000000000. The two halves
            // are compared separately below.
            uint64_t ticks = uint64_t(e.written) * 10000000ULL + 116444736000000000ULL;
            EXPECT_EQ(data.nFileSizeLow, DWORD(e.size)) << data.cFileName;
            EXPECT_EQ(data.nFileSizeHigh, 0u) << data.cFileName;
            EXPECT_EQ(data.dwFileAttributes, e.attributes) << data.cFileName;
            EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, DWORD(ticks)) << data.cFileName;
            EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, DWORD(ticks >> 32)) << data.cFileName;
        } while (FindNextFileA(find, &data));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
        FindClose(find);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> ExpectedNames() const {
        std::vector<std::string> names;
        for (const auto& entry : expected) names.push_back(entry.first);
        return names;  // a map keeps them sorted
    }

    ovtest::TempDir folder;
    std::map<std::string, Expected> expected;
};

TEST_F(FindFileManyMatches, EveryMatchIsDescribedByItsOwnFile) {
    EXPECT_EQ(SearchAndCheck(), ExpectedNames());
    // A dangling link is still listed, described by the link itself.
    ASSERT_EQ(remove(folder.file("shot-010.jps").c_str()), 0);
    expected.erase("shot-010.jps");
    // A link's own size is the length of the path it holds, here 12. The time is only a filler:
    // the loop below compares the size alone, which is why SearchAndCheck is not used.
    expected["link.jps"] = {std::string("shot-010.jps").size(), 0, FILE_ATTRIBUTE_NORMAL};
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(ov::ToWindowsPath(folder.file("*.JPS")).c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    bool sawLink = false;
    do {
        ASSERT_STRNE(data.cFileName, "shot-010.jps");
        if (std::string(data.cFileName) == "link.jps") {
            sawLink = true;
            EXPECT_EQ(data.nFileSizeLow, DWORD(expected["link.jps"].size));
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
    EXPECT_TRUE(sawLink);
}

// The searches' clock: it stands still unless a test moves it on.
struct timespec ClockTime;

struct timespec StoppedClock() {
    return ClockTime;
}

void MoveClockOn(std::chrono::milliseconds by) {
    // Both fields are joined into one count and split again, so a carry works out by itself: 5.9
    // seconds moved on by 2100 milliseconds gives 8 seconds and 0 nanoseconds. A negative step
    // works too while the total stays above zero.
    int64_t nanoseconds = int64_t(ClockTime.tv_sec) * 1000000000 + ClockTime.tv_nsec +
                          std::chrono::duration_cast<std::chrono::nanoseconds>(by).count();
    ClockTime.tv_sec = time_t(nanoseconds / 1000000000);
    ClockTime.tv_nsec = long(nanoseconds % 1000000000);
}

// A folder changed within the last two whole seconds of the clock is read
// afresh by every search; this one has settled.
class SettledFolder : public FindFileManyMatches {
protected:
    void SetUp() override {
        // The files are made before the clock is read, so the folder's last change lies at least
        // 3.1 seconds behind the stopped clock, beyond the two whole seconds.
        FindFileManyMatches::SetUp();
        ov::ForgetFolderSnapshots();
        clock_gettime(CLOCK_REALTIME, &ClockTime);
        MoveClockOn(std::chrono::milliseconds(3100));
        ov::SetFolderSnapshotClock(StoppedClock);
    }
    void TearDown() override {
        // The clock and the stored readings outlive the fixture, so both are put back for the
        // tests that follow.
        ov::SetFolderSnapshotClock(nullptr);
        ov::ForgetFolderSnapshots();
    }
};

// The searches of a settled folder share one reading and its descriptions;
// a file removed or added between them is seen by the next search all the
// same.
TEST_F(SettledFolder, ASettledFolderIsReadAgainOnceItChanges) {
    EXPECT_EQ(SearchAndCheck(), ExpectedNames());
    // The second search must give the same answer when it can draw on the reading of the first.
    EXPECT_EQ(SearchAndCheck(), ExpectedNames());

    ASSERT_EQ(remove(folder.file("shot-123.jps").c_str()), 0);
    expected.erase("shot-123.jps");
    Add("new-500.jps", 500);
    EXPECT_EQ(SearchAndCheck(), ExpectedNames());
}

// A file rewritten in place leaves its folder's times alone: its new size
// is seen once the shared reading has grown too old to reuse, and not before.
TEST_F(SettledFolder, AReadingIsReusedOnlyForAMoment) {
    EXPECT_EQ(SearchAndCheck(), ExpectedNames());
    ovtest::WriteFile(folder.file("shot-100.jps"), "rewritten");
    // With the old write time restored, the size is the only sign of the change: 9 bytes where
    // there were 300.
    SetTime("shot-100.jps", expected["shot-100.jps"].written);
    // The record still says 300, so this passes only if the earlier reading is used again.
    EXPECT_EQ(SearchAndCheck(), ExpectedNames());  // the size made before

    MoveClockOn(std::chrono::milliseconds(2100));
    expected["shot-100.jps"].size = std::string("rewritten").size();
    EXPECT_EQ(SearchAndCheck(), ExpectedNames());

    // A clock set back cannot make the reading look younger than it is.
    ovtest::WriteFile(folder.file("shot-100.jps"), "rewritten again");
    SetTime("shot-100.jps", expected["shot-100.jps"].written);
    // The clock now stands 1.1 seconds before the last reading was taken. That reading must be
    // dropped, so the 15 bytes just written have to show.
    MoveClockOn(std::chrono::milliseconds(-1000));
    expected["shot-100.jps"].size = std::string("rewritten again").size();
    EXPECT_EQ(SearchAndCheck(), ExpectedNames());
}

TEST(FindFileRelative, BareNamesSearchTheCurrentFolder) {
    ovtest::TempDir folder;
    ovtest::WriteFile(folder.file("x.jps"), "x");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    std::vector<std::string> names = Find("*.JPS");
    std::vector<std::string> dotted = Find(".\\X.jps");
    // The current folder belongs to the whole process, so it is restored before the results are
    // checked.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(names, std::vector<std::string>{"x.jps"});
    EXPECT_EQ(dotted, std::vector<std::string>{"x.jps"});
}

}  // namespace
