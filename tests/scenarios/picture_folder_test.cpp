// oculview-folder, the copy the build puts beside the viewer: a folder of
// pictures set up with links, started through its link, and undone, and
// nothing of the user's ever overwritten or removed.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command_run.h"
#include "support/image.h"
#include "support/paths.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using ovtest::CommandResult;
using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

// Runs the copy in the build tree with the given arguments after the program name. It asserts
// nothing itself, so each test judges the status: 0 for done, 1 for a name already taken, 2 for
// bad usage.
CommandResult RunFolderCommand(const std::vector<std::string>& arguments) {
    ovtest::CommandRun run;
    run.argv = {ovtest::BinaryDir() + "/src/oculview-folder"};
    run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
    return ovtest::RunCommand(run);
}

// Where `path` is a link, what it holds; "" otherwise.
std::string LinkTarget(const std::string& path) {
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    // readlink writes no terminating zero, so the string is built from the returned length; a
    // plain file, a folder or a missing path gives -1 and so "".
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

// lstat looks at the link itself, so a dangling link such as the one to "gone" still counts as
// existing; stat would report it absent.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The path with its own links resolved, since the test compares it as text with what a link holds.
// If realpath fails, the unresolved path is returned.
std::string Built(const std::string& name) {
    char resolved[4096];
    std::string path = ovtest::BinaryDir() + "/src/" + name;
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// Each name in the table of taken names below is one of these, so skipping the taken one leaves
// two to check.
const char* const kLinked[] = {"oculview", "OCULV_de.dll", "testcard.jps"};

TEST(PictureFolder, LinksTheViewerItsModulesAndTheCardAndUndoesIt) {
    ovtest::TempDir root;
    std::string folder = root.file("my pictures");  // made by the command
    CommandResult r = RunFolderCommand({folder});
    ASSERT_EQ(r.status, 0) << r.describe();
    for (const char* name : kLinked) EXPECT_EQ(LinkTarget(folder + "/" + name), Built(name)) << name;

    // Again: its own links are no obstacle, and nothing changes.
    r = RunFolderCommand({folder});
    EXPECT_EQ(r.status, 0) << r.describe();
    EXPECT_NE(r.out.find("0 new links"), std::string::npos) << r.describe();

    // Started through the link, the viewer shows that folder.
    ovtest::WriteBmp24(folder + "/a.bmp", Image(1280, 480, 0xFF0000));
    Scenario s;
    // The capture is written as a.png because eyeCentre takes the name without its ending.
    RunResult run =
        s.program(folder + "/oculview").script("wait 100\neyes " + s.work("a.png") + "\nkey ESCAPE\n").run();
    EXPECT_EQ(run.exitStatus, 0) << run.describe();
    EXPECT_EQ(s.eyeCentre("a"), 0xFF0000u) << run.describe();

    r = RunFolderCommand({"--remove", folder});
    EXPECT_EQ(r.status, 0) << r.describe();
    for (const char* name : kLinked) EXPECT_FALSE(Exists(folder + "/" + name)) << name;
    EXPECT_TRUE(ovtest::FileExists(folder + "/a.bmp"));
}

TEST(PictureFolder, ANameTakenByAnythingElseStopsItBeforeAnyLink) {
    const struct {
        const char* what;
        const char* name;
        // A plain function pointer, so the lambdas can capture nothing. A failed ASSERT inside one
        // leaves only the lambda, not the test.
        void (*place)(const std::string& path);
    } cases[] = {
        {"a picture of the user's", "testcard.jps", [](const std::string& p) { ovtest::WriteFile(p, "mine"); }},
        {"a link to another program", "oculview",
         [](const std::string& p) { ASSERT_EQ(symlink("/bin/true", p.c_str()), 0); }},
        {"a dangling link", "OCULV_de.dll", [](const std::string& p) { ASSERT_EQ(symlink("gone", p.c_str()), 0); }},
        {"a folder", "oculview", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ovtest::TempDir folder;
        std::string taken = folder.file(c.name);
        c.place(taken);
        // "/bin/true" or "gone" for the two links, "" for the file and the folder; for those two
        // the later comparisons show only that no link took their place.
        std::string before = LinkTarget(taken);

        CommandResult r = RunFolderCommand({folder.path()});
        EXPECT_EQ(r.status, 1) << r.describe();
        EXPECT_NE(r.err.find(taken), std::string::npos) << r.describe();
        for (const char* name : kLinked) {
            // Compared as strings, since two char pointers would compare addresses. With
            // "oculview" taken, for example, neither OCULV_de.dll nor testcard.jps may have
            // appeared.
            if (std::string(name) != c.name) {
                EXPECT_FALSE(Exists(folder.file(name))) << name;
            }
        }
        EXPECT_EQ(LinkTarget(taken), before);

        // Undoing leaves what is not the command's own, and says so.
        r = RunFolderCommand({"--remove", folder.path()});
        // Leaving a foreign entry behind is no failure: the status stays 0 and the notice goes to
        // standard error.
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(Exists(taken));
        EXPECT_EQ(LinkTarget(taken), before);
        EXPECT_NE(r.err.find("left " + taken), std::string::npos) << r.describe();
    }
}

TEST(PictureFolder, BadUsageIsRefused) {
    // No folder at all, one folder too many, and an unknown option before a folder.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{}, {"a", "b"}, {"--frobnicate", "a"}}) {
        CommandResult r = RunFolderCommand(arguments);
        EXPECT_EQ(r.status, 2) << r.describe();
        EXPECT_NE(r.err.find("usage: oculview-folder"), std::string::npos) << r.describe();
    }
}

}  // namespace
