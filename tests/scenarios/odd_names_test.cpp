// Names that could make the viewer open or delete another file than the one
// the folder listing or the command line named.
#include <string>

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

uint32_t Shown(const Scenario& s, const std::string& name) {
    Image eyes;
    if (!ovtest::ReadPng(s.work(name + ".png"), &eyes)) return 0xDEADBEEF;
    return eyes.at(320, 240);
}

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

}  // namespace
