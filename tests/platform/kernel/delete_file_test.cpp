#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/faults/faults.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/scoped_env.h"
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

// What a file system's clock gives a file changed now is later than what
// the file has: the clock of change times moves in ticks of some
// milliseconds, and a rewrite within the tick of the last write would look
// untouched.
void LetTheChangeClockPass(const std::string& path) {
    struct stat info;
    ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
    struct timespec now;
    do {
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec < info.st_ctim.tv_sec ||
             (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec <= info.st_ctim.tv_nsec));
}

bool EntryExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Entries a deletion moved aside and left behind.
std::vector<std::string> AsideNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* e = readdir(listing))
            if (std::string(e->d_name).find(".oculview-delete-") != std::string::npos) names.push_back(e->d_name);
        closedir(listing);
    }
    return names;
}

struct Kept {
    std::string name;
    std::string bytes;  // empty: a link, looked at itself
};

// Another program at work between the read and the deletion, as while the
// Delete box waits for the user. The picture folder holds a.jps and
// Sub/a.jps, both "shown!".
struct Hostile {
    const char* what;
    std::string read;  // relative to the picture folder, as the viewer names it
    std::function<void(const ovtest::TempDir&)> meanwhile;
    std::string deleted;  // the name given to DeleteFileA
    bool removed;         // the file read is gone and nothing else
    std::string why;      // in the debug line of a refusal
    std::vector<Kept> kept;
};

void Move(const ovtest::TempDir& d, const std::string& from, const std::string& to) {
    ASSERT_EQ(std::rename(d.file(from).c_str(), d.file(to).c_str()), 0) << from << " -> " << to;
}

TEST(DeleteFile, OfAFileReadRemovesThatFileAsItWasReadOrNothing) {
    using D = const ovtest::TempDir&;
    const std::vector<Hostile> cases = {
        {"nothing happens", "a.jps", [](D) {}, "a.jps", true, "", {{"Sub/a.jps", "shown!"}}},
        {"read under a case variant of its name", "A.JPS", [](D) {}, "A.JPS", true, "", {}},
        {"a case variant takes the name",
         "a.jps",
         [](D d) {
             Move(d, "a.jps", "moved.jps");
             ovtest::WriteFile(d.file("A.jps"), "never!");
         },
         "a.jps", false, "now finds", {{"A.jps", "never!"}, {"moved.jps", "shown!"}}},
        {"rewritten in place with as many bytes",
         "a.jps",
         [](D d) {
             LetTheChangeClockPass(d.file("a.jps"));
             ovtest::WriteFile(d.file("a.jps"), "other!");
         },
         "a.jps", false, "has changed since it was read", {{"a.jps", "other!"}}},
        {"removed and made anew, the inode perhaps reused",
         "a.jps",
         [](D d) {
             LetTheChangeClockPass(d.file("a.jps"));
             ASSERT_EQ(unlink(d.file("a.jps").c_str()), 0);
             ovtest::WriteFile(d.file("a.jps"), "other!");
         },
         "a.jps", false, "; not deleted", {{"a.jps", "other!"}}},
        {"a dangling link swapped in",
         "a.jps",
         [](D d) {
             Move(d, "a.jps", "moved.jps");
             ASSERT_EQ(symlink("nowhere.jps", d.file("a.jps").c_str()), 0);
         },
         "a.jps", false, "is not the file read under that name", {{"a.jps", ""}, {"moved.jps", "shown!"}}},
        {"the folder replaced by a case variant",
         "Sub/a.jps",
         [](D d) {
             Move(d, "Sub", "Old");
             ASSERT_EQ(mkdir(d.file("SUB").c_str(), 0755), 0);
             ovtest::WriteFile(d.file("SUB/a.jps"), "never!");
         },
         "Sub/a.jps", false, "now finds", {{"SUB/a.jps", "never!"}, {"Old/a.jps", "shown!"}}},
        {"the folder renamed to a case variant", "Sub/a.jps", [](D d) { Move(d, "Sub", "SUB"); }, "Sub/a.jps", false,
         "now finds", {{"SUB/a.jps", "shown!"}}},
        {"a case variant folder beside, the name exact",
         "Sub/a.jps",
         [](D d) {
             ASSERT_EQ(mkdir(d.file("SUb").c_str(), 0755), 0);
             ovtest::WriteFile(d.file("SUb/a.jps"), "never!");
         },
         "Sub/a.jps", true, "", {{"SUb/a.jps", "never!"}}},
        {"a case variant folder beside, the name case-blind",
         "sub/a.jps",
         [](D d) {
             ASSERT_EQ(mkdir(d.file("SUb").c_str(), 0755), 0);
             ovtest::WriteFile(d.file("SUb/a.jps"), "never!");
         },
         "sub/a.jps", false, "now finds", {{"SUb/a.jps", "never!"}, {"Sub/a.jps", "shown!"}}},
        {"the folder replaced by another of its name holding the file",
         "Sub/a.jps",
         [](D d) {
             Move(d, "Sub", "Old");
             ASSERT_EQ(mkdir(d.file("Sub").c_str(), 0755), 0);
             Move(d, "Old/a.jps", "Sub/a.jps");
         },
         "Sub/a.jps", false, "is not the folder", {{"Sub/a.jps", "shown!"}}},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        ovtest::TempDir d;
        ASSERT_EQ(mkdir(d.file("Sub").c_str(), 0755), 0);
        ovtest::WriteFile(d.file("a.jps"), "shown!");
        ovtest::WriteFile(d.file("Sub/a.jps"), "shown!");
        ovtest::ScopedEnv env;
        env.set("OCULVIEW_DEBUG_OUTPUT", d.file("debug.txt"));
        Read(d.file(c.read));
        c.meanwhile(d);
        SetLastError(ERROR_SUCCESS);
        BOOL result = DeleteFileA(ov::ToWindowsPath(d.file(c.deleted)).c_str());
        std::string debug = ovtest::ReadFile(d.file("debug.txt"));
        EXPECT_EQ(result, c.removed ? TRUE : FALSE) << debug;
        if (c.removed) {
            EXPECT_FALSE(EntryExists(ov::ResolveCase(d.file(c.read))));
            EXPECT_EQ(debug, "");
        } else {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
            EXPECT_NE(debug.find("DeleteFileA: "), std::string::npos) << debug;
            EXPECT_NE(debug.find(c.why), std::string::npos) << debug;
        }
        for (const Kept& k : c.kept) {
            EXPECT_TRUE(EntryExists(d.file(k.name))) << k.name;
            if (!k.bytes.empty()) {
                EXPECT_EQ(ovtest::ReadFile(d.file(k.name)), k.bytes) << k.name;
            }
        }
        for (const char* folder : {"", "Sub", "SUB", "SUb", "Old"})
            EXPECT_TRUE(AsideNames(d.file(folder)).empty()) << folder;
    }
}

// Windows removes a link itself, never what it points to.
TEST(DeleteFile, APictureReadThroughALinkRemovesTheLink) {
    ovtest::TempDir d;
    ovtest::WriteFile(d.file("target.jps"), "shown!");
    ASSERT_EQ(symlink("target.jps", d.file("a.jps").c_str()), 0);
    Read(d.file("a.jps"));
    EXPECT_TRUE(DeleteFileA(ov::ToWindowsPath(d.file("a.jps")).c_str()));
    EXPECT_FALSE(EntryExists(d.file("a.jps")));
    EXPECT_EQ(ovtest::ReadFile(d.file("target.jps")), "shown!");
}

// The file as the viewer shows it: written, then read.
void Show(const std::string& path) {
    ovtest::WriteFile(path, "shown!");
    Read(path);
}

// The deletion runs in a child that stops itself at each pause point of
// `faults`; the actions run one at each stop. The child's DeleteFileA
// result, or -1.
int DeleteWithPauses(const std::string& path, const char* faults, const std::vector<std::function<void()>>& actions) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        ov::SetFaults(faults);
        BOOL result = DeleteFileA(ov::ToWindowsPath(path).c_str());
        _exit(result ? 1 : 0);
    }
    int status = 0;
    for (const auto& action : actions) {
        if (waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) {
            if (!WIFEXITED(status) && !WIFSIGNALED(status)) waitpid(child, &status, 0);
            return -1;
        }
        action();
        kill(child, SIGCONT);
    }
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Between the check and the removal the shown name is free: a file or a
// dangling link put under it then is never what is removed.
TEST(DeleteFile, WhatIsPutUnderTheNameWhileTheReadFileIsRemovedStays) {
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a dangling link" : "a file");
        ovtest::TempDir d;
        Show(d.file("a.jps"));
        std::vector<std::string> asideDuring;
        int result = DeleteWithPauses(d.file("a.jps"), "DeleteFileA.pause-before-remove", {[&] {
                                          asideDuring = AsideNames(d.path());
                                          if (link) {
                                              ASSERT_EQ(symlink("nowhere.jps", d.file("a.jps").c_str()), 0);
                                          } else {
                                              ovtest::WriteFile(d.file("a.jps"), "never!");
                                          }
                                      }});
        EXPECT_EQ(result, 1);
        ASSERT_EQ(asideDuring.size(), 1u);
        EXPECT_EQ(asideDuring[0].rfind(".a.jps.oculview-delete-", 0), 0u) << asideDuring[0];
        struct stat info;
        ASSERT_EQ(lstat(d.file("a.jps").c_str(), &info), 0);
        EXPECT_EQ(S_ISLNK(info.st_mode), link);
        if (!link) {
            EXPECT_EQ(ovtest::ReadFile(d.file("a.jps")), "never!");
        }
        EXPECT_TRUE(AsideNames(d.path()).empty());
    }
}

// A file swapped in after the check of the name is moved aside in its
// turn, seen not to be the one read, and put back; where the name has been
// taken again by then, it stays under the aside name the debug line gives.
TEST(DeleteFile, AFileSwappedInJustBeforeTheMoveIsPutBackOrKept) {
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "the name taken again" : "the name free");
        ovtest::TempDir d;
        Show(d.file("a.jps"));
        ovtest::ScopedEnv env;
        env.set("OCULVIEW_DEBUG_OUTPUT", d.file("debug.txt"));
        std::vector<std::function<void()>> actions = {[&] {
            Move(d, "a.jps", "moved.jps");
            ovtest::WriteFile(d.file("a.jps"), "swapped");
        }};
        if (taken) actions.push_back([&] { ovtest::WriteFile(d.file("a.jps"), "taken!"); });
        int result = DeleteWithPauses(
            d.file("a.jps"),
            taken ? "DeleteFileA.pause-before-move,DeleteFileA.pause-before-move-back" : "DeleteFileA.pause-before-move",
            actions);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ovtest::ReadFile(d.file("moved.jps")), "shown!");
        EXPECT_EQ(ovtest::ReadFile(d.file("a.jps")), taken ? "taken!" : "swapped");
        const std::string debug = ovtest::ReadFile(d.file("debug.txt"));
        std::vector<std::string> aside = AsideNames(d.path());
        if (taken) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(ovtest::ReadFile(d.file(aside[0])), "swapped");
            EXPECT_NE(debug.find("it is kept as " + d.file(aside[0]) + "; not deleted"), std::string::npos) << debug;
        } else {
            EXPECT_TRUE(aside.empty());
            EXPECT_NE(debug.find("was replaced while being deleted; not deleted"), std::string::npos) << debug;
        }
    }
}

// The moved-aside name is cut to fit the longest name a folder takes.
TEST(DeleteFile, AFileOfTheLongestNameIsDeleted) {
    ovtest::TempDir d;
    const std::string name = std::string(251, 'n') + ".jps";
    ovtest::WriteFile(d.file(name), "shown!");
    Read(d.file(name));
    EXPECT_TRUE(DeleteFileA(ov::ToWindowsPath(d.file(name)).c_str()));
    EXPECT_FALSE(EntryExists(d.file(name)));
}

}  // namespace
