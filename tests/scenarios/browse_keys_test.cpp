// Browsing a folder of pictures with the keys, the slideshow, deletion and
// the auto-close timer, in the real viewer under a headless script.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenarios/display_expectations.h"
#include "support/image.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using namespace displaytest;
using ovtest::RunResult;
using ovtest::Scenario;

// Each test writes three single-colour pictures, builds a script of keys, waits and captures, runs
// the viewer once on it and then recognises the captured pictures by colour. Capture() both
// reserves a file name and returns the script line that fills it, so ShownSequence() can read the
// files back in the order they were reserved, once the run is over. What a capture cannot show,
// such as beeps, the message box or a needless reload, is checked through trace events and the
// debug output.
struct Picture {
    const char* name;
    uint32_t colour;
};
// Listed out of order and in mixed case: the viewer sorts them A.bmp, b.JPS, c.jps.
const Picture kPictures[] = {{"b.JPS", 0x30C030}, {"A.bmp", 0xC03030}, {"c.jps", 0x3030C0}};

void WritePictures(Scenario& s) {
    for (const Picture& p : kPictures) {
        // The picture is as wide as two 640-pixel eyes and has one colour throughout, so both eyes
        // must show the same.
        Image image(1280, 480, p.colour);
        std::string name = p.name;
        // Only A.bmp ends in a small p; b.JPS and c.jps get JPEG data.
        if (name.back() == 'p')
            ovtest::WriteBmp24(s.path(name), image);
        else
            ovtest::WriteJpeg(s.path(name), image);
    }
}

// Which of the pictures both eyes show, by colour; "?" for none.
std::string Shown(const Image& capture) {
    // ReadCapture returns a default image for a file it cannot read, so a missing capture keeps
    // its place in the sequence under this text.
    if (capture.width != 1280) return "no capture";
    for (const Picture& p : kPictures) {
        bool both = true;
        // The middle column of each eye in a 1280-pixel capture.
        for (int x : {320, 960}) {
            // Each channel may be off by 12, for RGB565 rounding (0x30 comes back as 0x31) and
            // JPEG loss. The pictures' channels are either 0x30 or 0xC0, 144 apart, so no two
            // pictures can be confused.
            uint32_t c = capture.at(x, 240);
            for (int shift : {16, 8, 0})
                both = both && std::abs(int((c >> shift) & 0xFF) - int((p.colour >> shift) & 0xFF)) <= 12;
        }
        if (both) return p.name;
    }
    return "?";
}

size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    // The search goes on behind each hit, so overlapping hits count once. The piece must not be
    // empty, or the search would never advance.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

class BrowseTest : public ::testing::Test {
protected:
    Scenario s;
    std::vector<std::string> captures;

    // A script line that captures the eyes into the next numbered file.
    std::string Capture() {
        // The number is the list's size before the path is added: eyes0.png, then eyes1.png.
        std::string path = s.work("eyes" + std::to_string(captures.size()) + ".png");
        captures.push_back(path);
        return "eyes " + path + "\n";
    }
    std::vector<std::string> ShownSequence() {
        std::vector<std::string> shown;
        for (const std::string& path : captures) shown.push_back(Shown(ReadCapture(path)));
        return shown;
    }
};

TEST_F(BrowseTest, KeysMoveThroughTheSortedListAndBeepAtBothEnds) {
    WritePictures(s);
    std::string script = Capture();
    script += "key PRIOR\n" + Capture();
    script += "key HOME\n";
    script += "key NEXT\n" + Capture();
    script += "key NEXT\n" + Capture();
    script += "key NEXT\n" + Capture();
    script += "key END\n";
    script += "key HOME\n" + Capture();
    script += "key END\n" + Capture();
    script += "key PRIOR\n" + Capture();
    script += "key ESCAPE\n";
    RunResult result = s.script(script).run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();

    std::vector<std::string> expected = {"A.bmp", "A.bmp", "b.JPS", "c.jps", "c.jps", "A.bmp", "c.jps", "b.JPS"};
    EXPECT_EQ(ShownSequence(), expected);
    // The beeps come from PRIOR on the first entry and the third NEXT on the last; HOME and END at
    // their own ends stay silent. The five real moves are two NEXT, then HOME, END and PRIOR.
    EXPECT_EQ(result.all("beep").size(), 2u) << result.eventList();
    // The first picture, then one presentation for each move: Home on the
    // first entry and End on the last reload nothing.
    EXPECT_EQ(Count(result.debugOutput, "BlitCurPic done\n"), 6u) << result.debugOutput;
}

TEST_F(BrowseTest, SlideshowStepsEveryFourSecondsAndWraps) {
    WritePictures(s);
    std::string script = "key RETURN\n";
    // The captures fall at 3900, 4100, 8100 and 12100 ms after RETURN, around steps at 4000, 8000
    // and 12000, the last of which wraps to A.bmp.
    script += "wait 3900\n" + Capture();
    script += "wait 200\n" + Capture();
    script += "wait 4000\n" + Capture();
    script += "wait 4000\n" + Capture();
    script += "key ESCAPE\n";
    RunResult result = s.script(script).run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    std::vector<std::string> expected = {"A.bmp", "b.JPS", "c.jps", "A.bmp"};
    EXPECT_EQ(ShownSequence(), expected);
}

TEST_F(BrowseTest, KeyThatMovesStopsTheSlideshowAndABeepDoesNot) {
    WritePictures(s);
    std::string script = "key RETURN\n";
    script += "key PRIOR\n";  // first entry: only a beep
    script += "wait 4100\n" + Capture();
    script += "key NEXT\n" + Capture();
    // Long enough for two more steps, so a slideshow still running would have left c.jps.
    script += "wait 8000\n" + Capture();
    script += "key ESCAPE\n";
    RunResult result = s.script(script).run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    std::vector<std::string> expected = {"b.JPS", "c.jps", "c.jps"};
    EXPECT_EQ(ShownSequence(), expected);
    EXPECT_EQ(result.all("beep").size(), 1u);
}

TEST_F(BrowseTest, DeleteAsksWithTheEntryAndYesRemovesTheFileAndShowsTheNext) {
    WritePictures(s);
    std::string script = "key NEXT\n";
    // 6 is IDYES, and 7 in the next test is IDNO.
    script += "key DELETE\nclick 6\n" + Capture();
    script += "key ESCAPE\n";
    RunResult result = s.script(script).run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();

    const ovtest::TraceLine* box = result.first("message-box");
    ASSERT_NE(box, nullptr) << result.describe();
    EXPECT_EQ(box->str("caption"), "Delete File?");
    EXPECT_EQ(box->str("text"), "b.JPS");
    EXPECT_EQ(box->str("buttons"), "YESNO");
    const ovtest::TraceLine* deleted = result.first("file-deleted");
    ASSERT_NE(deleted, nullptr) << result.eventList();
    EXPECT_EQ(deleted->str("path"), s.path("b.JPS"));
    EXPECT_FALSE(ovtest::FileExists(s.path("b.JPS")));
    EXPECT_TRUE(ovtest::FileExists(s.path("A.bmp")));
    EXPECT_TRUE(ovtest::FileExists(s.path("c.jps")));
    EXPECT_EQ(ShownSequence(), std::vector<std::string>{"c.jps"});
}

TEST_F(BrowseTest, DeleteAnsweredNoChangesNothing) {
    WritePictures(s);
    std::string script = "key NEXT\n" + Capture();
    script += "key DELETE\nclick 7\n" + Capture();
    // Moving on to c.jps proves that the entry stayed in the list and the position did not change.
    script += "key NEXT\n" + Capture();
    script += "key ESCAPE\n";
    RunResult result = s.script(script).run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    EXPECT_EQ(result.indexOf("file-deleted"), -1);
    EXPECT_TRUE(ovtest::FileExists(s.path("b.JPS")));
    std::vector<std::string> expected = {"b.JPS", "b.JPS", "c.jps"};
    EXPECT_EQ(ShownSequence(), expected);
    // The three are A.bmp at the start, b.JPS and c.jps.
    EXPECT_EQ(Count(result.debugOutput, "BlitCurPic done\n"), 3u) << "No reloads nothing";
}

TEST_F(BrowseTest, NamedFileWithSecondsClosesItselfAfterThatTime) {
    WritePictures(s);
    // The last wait runs far past the three seconds and no key ends the viewer, so only the timer
    // can end it before the script runs out.
    std::string script = Capture() + "wait 2900\n" + Capture() + "wait 10000\n";
    RunResult result = s.args({"c.jps", "3"}).script(script).run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();
    EXPECT_EQ(result.indexOf("script-ended"), -1) << result.eventList();
    const ovtest::TraceLine* exit = result.first("exit");
    ASSERT_NE(exit, nullptr);
    // The seconds argument counts in full, with up to 100 ms allowed for the closing itself.
    EXPECT_GE(exit->t, 3000);
    EXPECT_LT(exit->t, 3100);
    std::vector<std::string> expected = {"c.jps", "c.jps"};
    EXPECT_EQ(ShownSequence(), expected);
}

}  // namespace
