// The command line: first-run switch, file name and auto-close seconds.
#include <limits.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "localisation/resource_module.h"
#include "shell/viewer.h"

namespace {

// Feeds command lines to ParseCommandLine and reads the outcome from the globals it sets:
// ViewerFlags, PicturePath and PicturePathKnown. These outlive a call, so ResetStartUp has to run
// before each parse. The return value is 0 even when no path is accepted, so PicturePathKnown is
// what tells a usable path from a refused one.
const char* const kDirectory = "C:\\Viewer";

void ResetStartUp() {
    ViewerFlags.firstRun = 0;
    ViewerFlags.slideshow = 0;
    ViewerFlags.autoCloseSeconds = 0;
    strcpy(ProgramDirectory, kDirectory);
    ProgramDirectoryKnown = 1;
    PicturePath[0] = '\0';
    PicturePathKnown = 0;
}

// name is what must follow the directory and a backslash in PicturePath. An empty name still
// counts as a known path, the directory with its trailing backslash.
struct CommandLineCase {
    const char* commandLine;
    int firstRun;
    const char* name;
    int seconds;
};

// The -R cases show the first-run prompt; this test program carries no
// dialog templates, so the prompt cannot be created and counts as accepted.
TEST(ParseCommandLine, ReadsSwitchNameAndSeconds) {
    const CommandLineCase cases[] = {
        {"a.jps", 0, "a.jps", 0},
        {"a.jps 30", 0, "a.jps", 30},
        {" \t a.jps\t 7", 0, "a.jps", 7},
        {"\"my pic.jps\" 30", 0, "my pic.jps", 30},
        {"-R \"my pic.jps\" 30", 1, "my pic.jps", 30},
        {"-Ra.jps", 1, "a.jps", 0},
        {"-R", 1, "", 0},
        {"  -R   b.bmp 5", 1, "b.bmp", 5},
        {"-ra.jps 3", 0, "-ra.jps", 3},
        {"a.jps abc", 0, "a.jps", 0},
        {"a.jps 12abc", 0, "a.jps", 12},
        {"a.jps -5", 0, "a.jps", -5},
        {"\"unterminated 30", 0, "unterminated 30", 0},
        {"\"\" 4", 0, "", 4},
        {"\"a\"b 9", 0, "a", 0},  // the text right after the quote is no number
        {"C:\\Pics\\a.jps", 0, "C:\\Pics\\a.jps", 0},
        {"a.jps 99999999999999", 0, "a.jps", INT_MAX},
        {"a.jps -99999999999999", 0, "a.jps", INT_MIN},
    };
    for (const CommandLineCase& c : cases) {
        ResetStartUp();
        // ParseCommandLine takes a writable buffer, which a string literal is not, so each case
        // gets its own copy.
        std::string line = c.commandLine;
        ASSERT_EQ(ParseCommandLine(line.data()), 0) << c.commandLine;
        EXPECT_EQ(ViewerFlags.firstRun, c.firstRun) << c.commandLine;
        EXPECT_EQ(ViewerFlags.autoCloseSeconds, c.seconds) << c.commandLine;
        EXPECT_EQ(PicturePathKnown, 1) << c.commandLine;
        EXPECT_EQ(std::string(PicturePath), std::string(kDirectory) + "\\" + c.name) << c.commandLine;
    }
}

TEST(ParseCommandLine, RefusesAPicturePathThatDoesNotFitItsBuffer) {
    ResetStartUp();
    // What the buffer leaves for a name after the terminator, the directory and the joining
    // backslash: its size less 1 + 9 + 1.
    size_t room = sizeof PicturePath - 1 - strlen(kDirectory) - 1;
    std::string fits(room, 'n');
    ASSERT_EQ(ParseCommandLine(fits.data()), 0);
    EXPECT_EQ(PicturePathKnown, 1);
    EXPECT_EQ(strlen(PicturePath), sizeof PicturePath - 1);

    ResetStartUp();
    // One character too many refuses the path as a whole instead of cutting it short, while the
    // seconds behind it are still read.
    std::string tooLong = std::string(room + 1, 'n') + " 12";
    ASSERT_EQ(ParseCommandLine(tooLong.data()), 0);
    EXPECT_EQ(PicturePathKnown, 0);
    EXPECT_STREQ(PicturePath, "");
    EXPECT_EQ(ViewerFlags.autoCloseSeconds, 12);
}

TEST(ParseCommandLine, NamesNoFileWithoutAProgramDirectory) {
    ResetStartUp();
    // Has to follow ResetStartUp, which marks the directory as known.
    ProgramDirectoryKnown = 0;
    ProgramDirectory[0] = '\0';
    std::string line = "a.jps";
    ASSERT_EQ(ParseCommandLine(line.data()), 0);
    EXPECT_EQ(PicturePathKnown, 0);
    EXPECT_STREQ(PicturePath, "");
}

}  // namespace
