// The file on show is swapped for another while the Delete box waits for
// the user, on a real X screen where the box waits as long as the user
// takes: Yes must not delete the file put under the shown one's name.
#include <gtest/gtest.h>

#include <cstdio>

#include "scenarios/sdl_xvfb.h"
#include "support/image.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using namespace ovtest;
using namespace ovtest::xvfb;

TEST(SdlReplacedFile, YesDoesNotDeleteAFilePutUnderTheShownOnesName) {
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is needed with Xvfb";
    Server server(1280, 720);
    ASSERT_TRUE(server.ok()) << server.error();
    Scenario s;
    WriteBmp24(s.path("a.bmp"), Image(64, 32, 0xFF0000));
    WriteBmp24(s.path("b.bmp"), Image(64, 32, 0x00FF00));
    const std::string debug = s.work("debug.txt");
    Viewer viewer(server, s, {}, {{"OCULVIEW_DEBUG_OUTPUT", debug}});
    ASSERT_TRUE(viewer.waitFor("present")) << viewer.describe();
    ASSERT_TRUE(server.xdotool({"key", "Delete"}));
    ASSERT_TRUE(viewer.waitFor("message-box")) << viewer.describe();

    // The shown file moves away and another takes its name.
    ASSERT_EQ(std::rename(s.path("a.bmp").c_str(), s.path("shown.bmp").c_str()), 0);
    WriteBmp24(s.path("a.bmp"), Image(64, 32, 0x0000FF));

    const int shown = viewer.count("present");
    ASSERT_TRUE(server.xdotool({"key", "y"}));
    // The entry goes all the same, and the next picture comes up.
    ASSERT_TRUE(viewer.waitFor("present", shown + 1)) << viewer.describe();
    // A key pressed while the window is still taking the focus back from
    // the box can go astray; the viewer ends at the first Escape it sees.
    int status = -1;
    for (int tries = 0; tries < 5 && status < 0; ++tries) {
        ASSERT_TRUE(server.xdotool({"key", "Escape"}));
        status = viewer.waitExit(4000);
    }
    EXPECT_EQ(status, 0) << viewer.describe();
    EXPECT_EQ(viewer.count("file-deleted"), 0) << viewer.describe();
    EXPECT_TRUE(FileExists(s.path("a.bmp")));
    EXPECT_TRUE(FileExists(s.path("shown.bmp")));
    EXPECT_NE(ReadFile(debug).find("DeleteFileA: " + s.path("a.bmp") + " is not the file read under that name"),
              std::string::npos)
        << ReadFile(debug);
}

}  // namespace
