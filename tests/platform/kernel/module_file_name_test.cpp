/*
 * Checks the mapping between POSIX and Windows paths, the program's own path as derived from
 * argv[0], and the table that ties module handles to names and images. The ProgramPath tests set a
 * process-wide path with ov::SetProgramPath and read it back through GetModuleFileNameA, in its
 * Windows form. The ModuleTable tests add modules under made-up paths and balance each AddModule
 * with a ReleaseModule, because handles are counted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/scoped_env.h"
#include "platform/win32.h"
#include "support/temp_dir.h"

namespace {

// Only separators change: a drive letter, spaces and a relative start are kept, and null gives the
// same empty string as "".
TEST(Paths, MapsSeparatorsBothWays) {
    EXPECT_EQ(ov::ToPosixPath("C:\\Pics\\a.jps"), "C:/Pics/a.jps");
    EXPECT_EQ(ov::ToPosixPath("\\tmp/mixed\\x"), "/tmp/mixed/x");
    EXPECT_EQ(ov::ToPosixPath(""), "");
    EXPECT_EQ(ov::ToPosixPath(nullptr), "");
    EXPECT_EQ(ov::ToWindowsPath("/home/user/viewer"), "\\home\\user\\viewer");
    EXPECT_EQ(ov::ToWindowsPath("rel/a b.jps"), "rel\\a b.jps");
}

TEST(Paths, SplitsTheFolderFromTheName) {
    // Each row is the input, the expected folder and the expected name. A file right under the
    // root keeps "/" as its folder, and a bare name gets ".", so the folder is never an empty
    // string.
    const char* cases[][3] = {{"/pics/sub/a.jps", "/pics/sub", "a.jps"}, {"/a.jps", "/", "a.jps"}, {"a.jps", ".", "a.jps"}};
    for (const auto& c : cases) {
        std::string folder, name;
        ov::SplitFolderAndName(c[0], &folder, &name);
        EXPECT_EQ(folder, c[1]) << c[0];
        EXPECT_EQ(name, c[2]) << c[0];
    }
}

// The string is built from the returned length, so a failed call, which returns 0, gives an empty
// string instead of reading an unset buffer.
std::string ProgramFileName() {
    char buffer[4096];
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return std::string(buffer, length);
}

std::string CurrentDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class ProgramPath : public ::testing::Test {
protected:
    // Null drops the path a test has set, so the next test does not inherit it.
    void TearDown() override { ov::SetProgramPath(nullptr); }
};

TEST_F(ProgramPath, Argv0WithSlashIsMadeAbsoluteWithoutResolvingLinks) {
    ovtest::TempDir folder;
    // The link leads to the running test binary. Had links been resolved, the name read back would
    // be the binary's and not the link's.
    ASSERT_EQ(symlink("/proc/self/exe", folder.file("viewer-link").c_str()), 0);
    ov::SetProgramPath(folder.file("viewer-link").c_str());
    EXPECT_EQ(ProgramFileName(), ov::ToWindowsPath(folder.file("viewer-link")));

    // A relative path is joined to the current directory, and both "." components drop out.
    ov::SetProgramPath("./sub/./viewer");
    EXPECT_EQ(ProgramFileName(), ov::ToWindowsPath(CurrentDirectory() + "/sub/viewer"));
}

TEST_F(ProgramPath, BareArgv0FallsBackToTheExecutable) {
    char exe[4096];
    // readlink does not terminate what it writes, so the string below is made from the returned
    // length.
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(length, 0);
    std::string expected = ov::ToWindowsPath(std::string(exe, size_t(length)));
    // A bare name that PATH does not lead to this program, an empty one and a null one all end at
    // the executable's path. The cast gives the list a single element type, without which it would
    // not compile.
    for (const char* argv0 : {"oculview", "", static_cast<const char*>(nullptr)}) {
        ov::SetProgramPath(argv0);
        EXPECT_EQ(ProgramFileName(), expected) << (argv0 ? argv0 : "(null)");
    }
}

// Started by a bare name, the program is the file the shell found in PATH:
// a link keeps its own folder. A name PATH finds as another program is
// not taken for this one: the search goes on to the entry that is.
TEST_F(ProgramPath, BareArgv0IsLookedUpInPathKeepingLinks) {
    char exe[4096];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(length, 0);
    const std::string self(exe, size_t(length));
    ovtest::TempDir empty, links, other;
    // Two candidates share one name: a link to this very binary, and a script that is another
    // program. The script is made executable so that it is passed over for what it is, not for
    // lacking the permission.
    ASSERT_EQ(symlink(self.c_str(), links.file("viewer-link").c_str()), 0);
    ovtest::WriteFile(other.file("viewer-link"), "#!/bin/sh\n");
    chmod(other.file("viewer-link").c_str(), 0755);
    ovtest::ScopedEnv env;
    // The three PATH values cover a folder without the name before the link, the foreign script
    // before the link, and no entry that is this program. The last one falls back to the
    // executable's own path.
    env.set("PATH", empty.path() + ":" + links.path() + ":" + other.path());
    ov::SetProgramPath("viewer-link");
    EXPECT_EQ(ProgramFileName(), ov::ToWindowsPath(links.file("viewer-link")));
    env.set("PATH", other.path() + ":" + links.path());
    ov::SetProgramPath("viewer-link");
    EXPECT_EQ(ProgramFileName(), ov::ToWindowsPath(links.file("viewer-link")));
    env.set("PATH", other.path() + ":" + empty.path());
    ov::SetProgramPath("viewer-link");
    EXPECT_EQ(ProgramFileName(), ov::ToWindowsPath(self));
}

TEST_F(ProgramPath, ProgramHandleIsNonNullAndNamedByNullModule) {
    HMODULE self = GetModuleHandleA(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self, ov::ProgramInstance());
    // The handle was taken before this path is set and must still name the program afterwards.
    ov::SetProgramPath("/opt/viewer/OculView");
    char a[300], b[300];
    ASSERT_EQ(GetModuleFileNameA(nullptr, a, sizeof a), GetModuleFileNameA(self, b, sizeof b));
    EXPECT_STREQ(a, "\\opt\\viewer\\OculView");
    EXPECT_STREQ(a, b);
    EXPECT_EQ(GetModuleHandleA("oculview"), self);  // bare names ignore case
    EXPECT_EQ(GetModuleHandleA("/opt/viewer/oculview"), self);
    EXPECT_EQ(GetModuleHandleA("other"), nullptr);
}

TEST_F(ProgramPath, TruncatesLikeWindowsWhenTheBufferIsShort) {
    ov::SetProgramPath("/ab/cdef");  // \ab\cdef: 8 characters
    struct Case {
        DWORD size;
        DWORD result;
        const char* text;
        bool insufficient;
    };
    // At size 9 the eight characters and the terminator fit. At size 8 the result is 8 as well,
    // but the text is cut to seven characters, so only the last error tells the two apart.
    const Case cases[] = {
        {9, 8, "\\ab\\cdef", false},
        {8, 8, "\\ab\\cde", true},
        {4, 4, "\\ab", true},
        {1, 1, "", true},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, c.size), c.result) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
        // The byte at index size is the first one past the size the call was told. The largest
        // size is 9, so the index stays inside the 16-byte buffer.
        EXPECT_EQ(buffer[c.size], 'X') << "wrote past the buffer at size " << c.size;
        EXPECT_EQ(GetLastError(), c.insufficient ? DWORD(ERROR_INSUFFICIENT_BUFFER) : DWORD(ERROR_SUCCESS));
    }
    // With a size of 0 there is no room even for a terminator, so nothing may be written.
    char untouched = 'X';
    EXPECT_EQ(GetModuleFileNameA(nullptr, &untouched, 0), 0u);
    EXPECT_EQ(untouched, 'X');
}

TEST(ModuleTable, LoadedModulesAreNamedUntilTheirLastRelease) {
    auto image = std::make_shared<int>(42);
    HMODULE module = ov::AddModule("/lib/lang/OCULV_de.dll", image);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module, ov::ProgramInstance());
    EXPECT_EQ(ov::ModuleImage(module), image);

    // Loading the same file again shares the module and its image.
    HMODULE again = ov::AddModule("/lib/lang/OCULV_de.dll", std::make_shared<int>(7));
    EXPECT_EQ(again, module);
    EXPECT_EQ(ov::ModuleImage(again), image);

    // The returned length leaves out the terminator.
    char buffer[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(module, buffer, sizeof buffer), std::strlen("\\lib\\lang\\OCULV_de.dll"));
    EXPECT_STREQ(buffer, "\\lib\\lang\\OCULV_de.dll");
    EXPECT_EQ(GetModuleHandleA("oculv_DE.DLL"), module);
    EXPECT_EQ(GetModuleHandleA("OCULV_de"), module);  // the extension of a DLL may be left out
    EXPECT_EQ(GetModuleHandleA("OCULV_de.exe"), nullptr);

    // Two AddModule calls take two releases. After the first the path is still known; after the
    // second the path and image are gone, and a third release is refused.
    EXPECT_TRUE(ov::ReleaseModule(module));
    EXPECT_EQ(ov::ModulePosixPath(module), "/lib/lang/OCULV_de.dll");
    EXPECT_TRUE(ov::ReleaseModule(module));
    EXPECT_EQ(ov::ModulePosixPath(module), "");
    EXPECT_EQ(ov::ModuleImage(module), nullptr);
    EXPECT_FALSE(ov::ReleaseModule(module));

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleFileNameA(module, buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleTable, DistinctFilesGetDistinctHandlesAndTheProgramStays) {
    // A module may be added without an image and given one later; setting it on one handle must
    // not show on the other.
    HMODULE a = ov::AddModule("/x/a.dll", nullptr);
    HMODULE b = ov::AddModule("/x/b.dll", nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(ov::SetModuleImage(b, std::make_shared<int>(1)));
    EXPECT_NE(ov::ModuleImage(b), nullptr);
    EXPECT_EQ(ov::ModuleImage(a), nullptr);
    EXPECT_TRUE(ov::ReleaseModule(a));
    EXPECT_TRUE(ov::ReleaseModule(b));
    // Releasing the program's own handle reports success but does not remove its entry, unlike the
    // last release of an added module.
    EXPECT_TRUE(ov::ReleaseModule(ov::ProgramInstance()));
    EXPECT_FALSE(ov::ModulePosixPath(ov::ProgramInstance()).empty());
}

}  // namespace
