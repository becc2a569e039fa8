// The viewer as a user installs it: `cmake --install` into a scratch
// prefix (or under DESTDIR), the Debian package `cpack` makes, and the
// installed viewer run through a folder that the installed oculview-folder
// set up: its language module found, a picture deleted, the links undone.
#include <dirent.h>
#include <limits.h>
#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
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

CommandResult Command(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {}) {
    ovtest::CommandRun run;
    run.argv = argv;
    run.env = env;
    run.unset = {"DESTDIR"};
    return ovtest::RunCommand(run);
}

// What an installation holds, relative to its prefix: the viewer, its two
// commands, every language module the build made, the card, the manual
// page and the README.
std::vector<std::string> ExpectedFiles() {
    std::vector<std::string> files = {"bin/oculview",
                                      "bin/oculview-folder",
                                      "bin/oculview-install-first-run",
                                      "share/doc/oculview/README.md",
                                      "share/man/man1/oculview.1.gz",
                                      "share/oculview/testcard.jps"};
    glob_t modules{};
    if (glob((ovtest::BinaryDir() + "/src/OCULV_*.dll").c_str(), 0, nullptr, &modules) == 0) {
        for (size_t i = 0; i < modules.gl_pathc; ++i) {
            std::string path = modules.gl_pathv[i];
            files.push_back("share/oculview/" + path.substr(path.rfind('/') + 1));
        }
    }
    globfree(&modules);
    std::sort(files.begin(), files.end());
    return files;
}

// Every entry below `folder` that is not a folder, by its path below it.
void CollectFiles(const std::string& folder, const std::string& below, std::vector<std::string>* files) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        std::string path = folder + "/" + name;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            CollectFiles(path, below + name + "/", files);
        else
            files->push_back(below + name);
    }
    closedir(dir);
}

std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> files;
    CollectFiles(root, "", &files);
    std::sort(files.begin(), files.end());
    return files;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// The installed viewer through a folder the installed command set up:
// the German module beside the link answers the first run, Delete removes
// the picture shown and only it, and --remove leaves the user's pictures.
void UseInstalledViewer(const std::string& prefix) {
    ovtest::TempDir home;
    std::string pictures = home.file("pictures");
    CommandResult r = Command({prefix + "/bin/oculview-folder", pictures});
    ASSERT_EQ(r.status, 0) << r.describe();
    ovtest::WriteBmp24(pictures + "/a.bmp", Image(1280, 480, 0xFF0000));
    ovtest::WriteBmp24(pictures + "/b.bmp", Image(1280, 480, 0x00FF00));

    Scenario s;
    RunResult run =
        s.program(pictures + "/oculview")
            .script("wait 100\nkey DELETE\nclick IDYES\nwait 100\neyes " + s.work("after.png") + "\nkey ESCAPE\n")
            .run();
    EXPECT_EQ(run.exitStatus, 0) << run.describe();
    ASSERT_NE(run.first("file-deleted"), nullptr) << run.describe();
    EXPECT_EQ(run.first("file-deleted")->str("path"), pictures + "/a.bmp");
    EXPECT_FALSE(ovtest::FileExists(pictures + "/a.bmp"));
    EXPECT_EQ(s.eyeCentre("after"), 0x00FF00u) << run.describe();

    Scenario first;
    run = first.program(pictures + "/oculview")
              .env("OCULVIEW_LANGID", "0x0407")
              .args({"-R", "testcard.jps", "30"})
              .script("wait 100\nclick IDOK\nwait 100\nkey ESCAPE\nclick IDOK\n")
              .run();
    EXPECT_EQ(run.exitStatus, 0) << run.describe();
    ASSERT_NE(run.first("dialog"), nullptr) << run.describe();
    EXPECT_EQ(run.first("dialog")->str("module"), "OCULV_de.dll") << run.describe();

    r = Command({pictures + "/oculview", "--help"});
    EXPECT_EQ(r.status, 0) << r.describe();
    EXPECT_NE(r.out.find(RealPath(prefix) + "/share/doc/oculview/README.md"), std::string::npos) << r.describe();

    r = Command({prefix + "/bin/oculview-folder", "--remove", pictures});
    EXPECT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(FilesUnder(pictures), std::vector<std::string>{"b.bmp"});
}

TEST(Installed, ThePrefixHoldsTheViewerAndItRunsFromAFolderSetUpThere) {
    ovtest::TempDir prefix;
    CommandResult r = Command({ovtest::CMakeCommand(), "--install", ovtest::BinaryDir(), "--prefix", prefix.path()});
    ASSERT_EQ(r.status, 0) << r.describe();
    EXPECT_EQ(FilesUnder(prefix.path()), ExpectedFiles());
    UseInstalledViewer(prefix.path());
}

TEST(Installed, DestdirPutsTheSameFilesUnderIt) {
    ovtest::TempDir root;
    CommandResult r = Command({ovtest::CMakeCommand(), "--install", ovtest::BinaryDir(), "--prefix", "/usr"},
                              {{"DESTDIR", root.path()}});
    ASSERT_EQ(r.status, 0) << r.describe();
    std::vector<std::string> expected;
    for (const std::string& file : ExpectedFiles()) expected.push_back("usr/" + file);
    EXPECT_EQ(FilesUnder(root.path()), expected);
}

TEST(Installed, ThePackageHoldsTheSameFilesAndDeclaresTheLibrariesItOpens) {
    ovtest::TempDir work;
    CommandResult r = Command({ovtest::CPackCommand(), "-G", "DEB", "--config",
                               ovtest::BinaryDir() + "/CPackConfig.cmake", "-B", work.path()});
    ASSERT_EQ(r.status, 0) << r.describe();
    glob_t debs{};
    ASSERT_EQ(glob((work.path() + "/oculview_*.deb").c_str(), 0, nullptr, &debs), 0) << r.describe();
    std::string deb = debs.gl_pathv[0];
    globfree(&debs);

    // Linked libraries come from dpkg-shlibdeps; those opened at run time
    // are declared by hand.
    r = Command({"/usr/bin/dpkg-deb", "--field", deb, "Depends", "Recommends"});
    ASSERT_EQ(r.status, 0) << r.describe();
    for (const char* package :
         {"libc6", "libjpeg62-turbo", "libsdl2-2.0-0", "libfreetype6", "libfontconfig1", "Recommends: libpng16-16"}) {
        EXPECT_NE(r.out.find(package), std::string::npos) << package << "\n" << r.out;
    }

    std::string root = work.file("root");
    r = Command({"/usr/bin/dpkg-deb", "--extract", deb, root});
    ASSERT_EQ(r.status, 0) << r.describe();
    std::vector<std::string> expected;
    for (const std::string& file : ExpectedFiles()) expected.push_back("usr/" + file);
    EXPECT_EQ(FilesUnder(root), expected);
    // The packed viewer is stripped; its resources must have stayed.
    UseInstalledViewer(root + "/usr");
}

}  // namespace
