// A link to the viewer placed in a pictures folder makes that folder the
// program folder, however it is started: by its path, or by name through
// PATH as a shell starts it.
#include <unistd.h>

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

const uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

TEST(ProgramLink, StartedByNameThroughPathShowsAndDeletesTheLinksPictures) {
    Scenario s;
    ovtest::TempDir pictures;
    ASSERT_EQ(symlink(s.viewer().c_str(), pictures.file("oculview").c_str()), 0);
    ovtest::WriteBmp24(pictures.file("p.bmp"), Image(64, 32, kRed));
    ovtest::WriteBmp24(s.path("q.bmp"), Image(64, 32, kBlue));  // beside the link's target
    s.program("/bin/sh").args({"-c", "exec oculview"}).env("PATH", pictures.path() + ":/usr/bin:/bin");
    s.script("eyes " + s.work("shown.png") + "\nkey DELETE\nclick 6\nclose\n");
    RunResult r = s.run();
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    Image eyes;
    ASSERT_TRUE(ovtest::ReadPng(s.work("shown.png"), &eyes)) << r.describe();
    EXPECT_EQ(eyes.at(320, 240), kRed);
    const ovtest::TraceLine* deleted = r.first("file-deleted");
    ASSERT_NE(deleted, nullptr) << r.describe();
    EXPECT_EQ(deleted->str("path"), pictures.file("p.bmp"));
    EXPECT_TRUE(FileExists(s.path("q.bmp")));
}

}  // namespace
