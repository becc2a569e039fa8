/*
 * Checks deletion by Windows path: what is removed, which error a refusal leaves, and that only a
 * success writes a trace line. Deletion also depends on earlier reads, because opening a file ties
 * its name to that very file and a different file found there later is refused. The order of
 * writing, reading, renaming and deleting is therefore what the later tests are about.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/kernel/paths.h"
#include "platform/kernel/trace_file.h"
#include "platform/kernel/unprivileged.h"
#include "platform/win32.h"
#include "support/temp_dir.h"

namespace {

TEST(DeleteFile, RemovesTheFileAndTracesItsPosixPath) {
    ovtest::TempDir folder;
    ovtest::WriteFile(folder.file("a b.jps"), "x");
    ovtest::TraceFile trace;
    EXPECT_TRUE(DeleteFileA(ov::ToWindowsPath(folder.file("a b.jps")).c_str()));
    EXPECT_FALSE(ovtest::FileExists(folder.file("a b.jps")));
    auto lines = trace.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].event, "file-deleted");
    EXPECT_EQ(lines[0].str("path"), folder.file("a b.jps"));
}

TEST(DeleteFile, FailuresReturnFalseWithAnErrorAndTraceNothing) {
    ovtest::TempDir folder;
    mkdir(folder.file("dir").c_str(), 0755);
    ovtest::TraceFile trace;
    struct Case {
        std::string path;
        DWORD error;
    };
    const Case cases[] = {
        {ov::ToWindowsPath(folder.file("missing.jps")), ERROR_FILE_NOT_FOUND},
        {ov::ToWindowsPath(folder.file("dir")), ERROR_ACCESS_DENIED},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // The error is cleared before each call, so that a code left by the case before cannot
        // pass for this one's.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(DeleteFileA(c.path.c_str())) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    EXPECT_FALSE(DeleteFileA(nullptr));
    EXPECT_TRUE(ovtest::FileExists(folder.file("dir")));
    EXPECT_TRUE(trace.lines().empty());
}

TEST(DeleteFile, FileInAFolderWithoutWriteAccessStays) {
    ovtest::TempDir folder;
    // The other user must be able to pass through the top folder, or the call would fail before it
    // reaches the locked one.
    chmod(folder.path().c_str(), 0755);
    mkdir(folder.file("locked").c_str(), 0755);
    ovtest::WriteFile(folder.file("locked/a.jps"), "x");
    // Removing a file takes write access to its folder, not to the file, so the folder is what
    // gets locked.
    chmod(folder.file("locked").c_str(), 0555);
    std::string path = ov::ToWindowsPath(folder.file("locked/a.jps"));
    std::string top = folder.path();
    // Root ignores permission bits, so the attempt is made as an unprivileged user. The number
    // returned in the lambda comes back as the status.
    int status = ovtest::RunUnprivileged([&] {
        if (access(top.c_str(), X_OK) != 0) return 102;
        SetLastError(ERROR_SUCCESS);
        if (DeleteFileA(path.c_str())) return 1;
        return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2;
    });
    if (status == ovtest::kCannotDropPrivileges) GTEST_SKIP() << "cannot switch to an unprivileged user";
    if (status == 102) GTEST_SKIP() << "the temporary folder is out of an unprivileged user's reach";
    EXPECT_EQ(status, 0) << "1: deleted, 2: wrong error";
    EXPECT_TRUE(ovtest::FileExists(folder.file("locked/a.jps")));
}

// Opening and closing is enough to count as having read the file; no byte is fetched. A failed
// assertion leaves only this helper, not the test that called it.
void Read(const std::string& path) {
    FILE* stream = OpenFileStream(ov::ToWindowsPath(path).c_str(), "rb");
    ASSERT_NE(stream, nullptr) << path;
    std::fclose(stream);
}

// The program deletes what it read: a file put under that name since is
// another one, and stays.
TEST(DeleteFile, RefusesAFileThatReplacedTheOneReadUnderItsName) {
    ovtest::TempDir folder;
    ovtest::WriteFile(folder.file("a.jps"), "shown");
    Read(folder.file("a.jps"));
    // Renaming keeps the file that was read and frees its name, so the next write creates a
    // different file instead of refilling the old one.
    ASSERT_EQ(std::rename(folder.file("a.jps").c_str(), folder.file("moved.jps").c_str()), 0);
    ovtest::WriteFile(folder.file("a.jps"), "never seen");
    ovtest::TraceFile trace;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(DeleteFileA(ov::ToWindowsPath(folder.file("a.jps")).c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ovtest::ReadFile(folder.file("a.jps")), "never seen");
    EXPECT_TRUE(trace.lines().empty());

    // Read in its turn, the new file is the one the name stands for.
    Read(folder.file("a.jps"));
    EXPECT_TRUE(DeleteFileA(ov::ToWindowsPath(folder.file("a.jps")).c_str()));
    EXPECT_FALSE(ovtest::FileExists(folder.file("a.jps")));
}

TEST(DeleteFile, TheFileReadOrAFileNeverReadIsDeleted) {
    ovtest::TempDir folder;
    ovtest::WriteFile(folder.file("a.jps"), "x");
    Read(folder.file("a.jps"));
    EXPECT_TRUE(DeleteFileA(ov::ToWindowsPath(folder.file("a.jps")).c_str()));
    // A deleted name is forgotten: what appears under it later was never read.
    ovtest::WriteFile(folder.file("a.jps"), "y");
    // This would be refused like a replaced file if the first deletion had left the name tied to
    // the old one.
    EXPECT_TRUE(DeleteFileA(ov::ToWindowsPath(folder.file("a.jps")).c_str()));
    EXPECT_FALSE(ovtest::FileExists(folder.file("a.jps")));
}

}  // namespace
