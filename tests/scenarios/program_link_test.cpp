// A link to the viewer placed in a pictures folder makes that folder the
// program folder, however it is started: by its path, or by name through
// PATH as a shell starts it.
#include <sys/stat.h>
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

// By name through PATH: as a shell starts it, and as a launcher does that
// names the program by its bare name while PATH lists another program of
// that name first.
TEST(ProgramLink, StartedByNameThroughPathShowsAndDeletesTheLinksPictures) {
    struct Start {
        const char* how;
        std::string command;
        bool otherFirst;
    };
    const Start starts[] = {
        {"by the shell", "exec oculview", false},
        {"by a launcher, another oculview first in PATH", "exec -a oculview \"$0\"", true},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.how);
        Scenario s;
        ovtest::TempDir pictures, other;
        ASSERT_EQ(symlink(s.viewer().c_str(), pictures.file("oculview").c_str()), 0);
        ovtest::WriteFile(other.file("oculview"), "#!/bin/sh\nexit 9\n");
        ASSERT_EQ(chmod(other.file("oculview").c_str(), 0755), 0);
        ovtest::WriteBmp24(pictures.file("p.bmp"), Image(64, 32, kRed));
        ovtest::WriteBmp24(s.path("q.bmp"), Image(64, 32, kBlue));  // beside the link's target
        std::string path = pictures.path() + ":/usr/bin:/bin";
        if (start.otherFirst) path = other.path() + ":" + path;
        s.program("/bin/bash").args({"-c", start.command, pictures.file("oculview")}).env("PATH", path);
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
}

}  // namespace
