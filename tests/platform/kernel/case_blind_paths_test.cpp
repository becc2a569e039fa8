/*
 * Checks that paths spelled in the wrong case still reach the files on disk, first through the
 * resolver itself and then through the calls that open, search and delete. The fixture lays out
 * names that differ only in case beside names that have a single spelling, so that both the exact
 * match and the choice between variants are exercised.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/kernel/paths.h"
#include "platform/kernel/trace_file.h"
#include "platform/win32.h"
#include "support/temp_dir.h"

namespace {

class CaseBlindPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders come first because the files below are written into them.
        mkdir(top_.file("Pics").c_str(), 0755);
        mkdir(top_.file("Pics/Sub").c_str(), 0755);
        for (const char* name :
             {"Pics/A.BMP", "Pics/a.jps", "Pics/A.JPS", "Pics/b.Jps", "Pics/B.jps", "Pics/Sub/x.bmp"})
            ovtest::WriteFile(top_.file(name), name);
    }
    std::string At(const std::string& relative) const { return top_.path() + "/" + relative; }
    ovtest::TempDir top_;
};

TEST_F(CaseBlindPaths, TheExactNameFirstElseTheVariantThatSortsFirst) {
    const struct {
        const char* given;
        const char* resolved;
    } cases[] = {
        {"pics/a.bmp", "Pics/A.BMP"},
        {"Pics/a.jps", "Pics/a.jps"},  // both spellings exist: each is its own file
        {"Pics/A.JPS", "Pics/A.JPS"},
        {"PICS/b.jps", "Pics/B.jps"},  // 'B' sorts before 'b'
        {"pics/sub/X.BMP", "Pics/Sub/x.bmp"},
        {"pics//./A.bmp", "Pics/./A.BMP"},
        {"pics/missing/x.bmp", "Pics/missing/x.bmp"},  // the rest as given
        {"pics/", "Pics/"},
    };
    for (const auto& c : cases) EXPECT_EQ(ov::ResolveCase(At(c.given)), At(c.resolved)) << c.given;
    // The same lookup starting from backslashes: the path goes to the Windows form and comes back
    // with the case found on disk.
    EXPECT_EQ(ov::ResolvePosixPath(ov::ToWindowsPath(At("PICS\\SUB\\x.BMP")).c_str()), At("Pics/Sub/x.bmp"));
}

TEST_F(CaseBlindPaths, EveryCallThatTakesAPathFindsTheCaseVariant) {
    FILE* stream = OpenFileStream(ov::ToWindowsPath(At("pics/sub/X.BMP")).c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);

    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(ov::ToWindowsPath(At("PICS/SUB/*.bmp")).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The search reports the name as stored, not as the pattern spells it.
    EXPECT_STREQ(found.cFileName, "x.bmp");
    FindClose(search);

    // The trace is opened just before the deletion, so its one line belongs to that call.
    ovtest::TraceFile trace;
    EXPECT_TRUE(DeleteFileA(ov::ToWindowsPath(At("pics/a.bmp")).c_str()));
    EXPECT_FALSE(ovtest::FileExists(At("Pics/A.BMP")));
    auto lines = trace.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The trace names the file that was really removed, not the spelling the caller gave.
    EXPECT_EQ(lines[0].str("path"), At("Pics/A.BMP"));
}

}  // namespace
