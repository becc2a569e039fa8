// Names that could make the viewer open or delete another file than the one
// the folder listing or the command line named.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using ovtest::FileExists;
using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

uint32_t Shown(const Scenario& s, const std::string& name) { return s.eyeCentre(name); }

std::string Deleted(const RunResult& r) {
    const ovtest::TraceLine* line = r.first("file-deleted");
    return line ? line->str("path") : std::string();
}

// "..;x.bmp" reads, as a path, like a file of the folder "..": the viewer
// must still show and delete the one beside it, whether or not the current
// directory holds a file of that name too.
TEST(OddNames, ADotsAndSemicolonNameOfTheListingMeansTheProgramFoldersFile) {
    for (bool elsewhereHasOne : {true, false}) {
        SCOPED_TRACE(elsewhereHasOne ? "the current directory holds one too" : "only the program folder holds one");
        Scenario s;
        ovtest::TempDir elsewhere;
        ovtest::WriteBmp24(s.path("..;x.bmp"), Image(64, 32, kRed));
        ovtest::WriteBmp24(s.path("b.bmp"), Image(64, 32, kGreen));
        if (elsewhereHasOne) ovtest::WriteBmp24(elsewhere.file("..;x.bmp"), Image(64, 32, kBlue));
        s.cwd(elsewhere.path());
        s.script("eyes " + s.work("first.png") + "\nkey DELETE\nclick 6\neyes " + s.work("after.png") + "\nclose\n");
        RunResult r = s.run();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        const ovtest::TraceLine* box = r.first("message-box");
        ASSERT_NE(box, nullptr) << r.describe();
        EXPECT_EQ(box->str("text"), "..;x.bmp");
        EXPECT_EQ(Shown(s, "first"), kRed) << r.describe();
        EXPECT_EQ(Deleted(r), s.path("..;x.bmp")) << r.describe();
        EXPECT_FALSE(FileExists(s.path("..;x.bmp")));
        if (elsewhereHasOne) {
            EXPECT_TRUE(FileExists(elsewhere.file("..;x.bmp")));
        }
        EXPECT_EQ(Shown(s, "after"), kGreen);
    }
}

// The command line names a file as Windows would find it, whatever the
// case of its letters; where both spellings exist, each is its own file.
TEST(OddNames, ACommandLineNameFindsItsFileWhateverTheCase) {
    const struct {
        const char* onDisk;
        const char* other;  // a second file beside it, or null
        const char* given;
        const char* deleted;
    } cases[] = {
        {"A.BMP", nullptr, "a.bmp", "A.BMP"},
        {"Pics/X.Bmp", nullptr, "pics\\x.bmp", "Pics/X.Bmp"},
        {"a.bmp", "A.BMP", "a.bmp", "a.bmp"},
        {"A.BMP", "a.bmp", "A.BMP", "A.BMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        Scenario s;
        mkdir(s.path("Pics").c_str(), 0755);
        ovtest::WriteBmp24(s.path(c.onDisk), Image(64, 32, kRed));
        if (c.other) ovtest::WriteBmp24(s.path(c.other), Image(64, 32, kBlue));
        s.args({c.given}).script("eyes " + s.work("shown.png") + "\nkey DELETE\nclick 6\nclose\n");
        RunResult r = s.run();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        EXPECT_EQ(Shown(s, "shown"), kRed) << r.describe();
        EXPECT_EQ(Deleted(r), s.path(c.deleted)) << r.describe();
        if (c.other) {
            EXPECT_TRUE(FileExists(s.path(c.other)));
        }
    }
}

// A language module whose name differs from the one looked for only in
// case is the module: here the program's own file, whose resources and
// version make a valid one.
TEST(OddNames, ALanguageModuleIsFoundWhateverTheCaseOfItsName) {
    Scenario s;
    ovtest::CopyFile(s.viewer(), s.path("oculv_DE.DLL"));
    s.env("OCULVIEW_LANGID", "0x0407").args({"-R"}).script("click 1\nclose\nclick 1\n");
    RunResult r = s.run();
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    std::vector<const ovtest::TraceLine*> dialogs = r.all("dialog");
    ASSERT_EQ(dialogs.size(), 2u) << r.describe();
    for (const ovtest::TraceLine* d : dialogs) EXPECT_EQ(d->str("module"), "oculv_DE.DLL");
}

}  // namespace
