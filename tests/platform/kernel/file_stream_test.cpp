/*
 * Checks that a stream opened from a Windows path reads like one from fopen, and that a failure
 * gives null with a matching last error. Folders and pipes are refused at opening, so a caller
 * cannot hang on them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/kernel/paths.h"
#include "platform/win32.h"
#include "support/temp_dir.h"

namespace {

TEST(FileStream, OpensWindowsPathsWithFopenSemantics) {
    ovtest::TempDir folder;
    ovtest::WriteFile(folder.file("a b.jps"), "JPEG");
    FILE* stream = OpenFileStream(ov::ToWindowsPath(folder.file("a b.jps")).c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    // The zeroed buffer ends the text for the comparison below. Eight bytes are asked for and four
    // arrive, the whole file.
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, stream), 4u);
    EXPECT_STREQ(bytes, "JPEG");
    std::fclose(stream);

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(OpenFileStream(ov::ToWindowsPath(folder.file("missing.jps")).c_str(), "rb"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenFileStream(nullptr, "rb"), nullptr);
}

// Reading a FIFO would wait for a writer: it is refused before a byte is
// read, like a folder.
TEST(FileStream, RefusesWhatIsNoRegularFileWithoutWaiting) {
    ovtest::TempDir folder;
    // Nothing ever opens the other end, so an open that waited for a writer would hang the test
    // here.
    ASSERT_EQ(mkfifo(folder.file("p.jps").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(folder.file("x.jps").c_str(), 0755), 0);
    for (const char* name : {"p.jps", "x.jps"}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(OpenFileStream(ov::ToWindowsPath(folder.file(name)).c_str(), "rb"), nullptr) << name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << name;
    }
}

}  // namespace
