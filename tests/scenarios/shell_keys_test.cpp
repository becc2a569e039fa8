// Browsing with the keys, the slideshow and the name overlay, seen through
// the two eyes' pictures.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/scenario.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

// Pure colours, written as 0xRRGGBB, so that Shown can be compared exactly.
const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0x000000;

// a.bmp red, b.bmp green, c.bmp blue: the colour tells which is shown.
class Browsing : public ::testing::Test {
protected:
    void SetUp() override {
        ovtest::WriteBmp24(s_.path("a.bmp"), Image(64, 32, kRed));
        ovtest::WriteBmp24(s_.path("b.bmp"), Image(64, 32, kGreen));
        ovtest::WriteBmp24(s_.path("c.bmp"), Image(64, 32, kBlue));
    }
    // A script line that captures both eyes, and later the left eye's colour.
    std::string Eyes(const std::string& name) { return "eyes " + s_.work(name + ".png") + "\n"; }
    // Reads one pixel in each eye's half; the right eye starts at x 640, so 960 is the same spot
    // as 320. A missing picture returns a value that none of the colour constants equals, so the
    // caller's comparison fails.
    uint32_t Shown(const std::string& name) {
        Image eyes;
        if (!ovtest::ReadPng(s_.work(name + ".png"), &eyes)) return 0xDEADBEEF;
        uint32_t left = eyes.at(320, 240);
        EXPECT_EQ(eyes.at(960, 240), left) << name << ": both eyes show one picture";
        return left;
    }
    // Appends the closing line itself, so scripts passed in must not end with one. A test may call
    // it repeatedly: each call is a new run over the same folder, starting again at the first
    // picture.
    RunResult Run(const std::string& script) {
        s_.script(script + "close\n");
        RunResult r = s_.run();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        return r;
    }
    Scenario s_;
};

// The captures before and after each refused move show that a beep leaves the picture alone.
TEST_F(Browsing, PageKeysHomeAndEndMoveAndBeepAtTheBounds) {
    RunResult r = Run(Eyes("start") + "key NEXT\n" + Eyes("next") + "key END\n" + Eyes("end") + "key NEXT\n" +
                      Eyes("past-end") + "key HOME\n" + Eyes("home") + "key PRIOR\n" + Eyes("before-first") +
                      "key HOME\nkey END\nkey END\nkey PRIOR\n" + Eyes("prior"));
    EXPECT_EQ(Shown("start"), kRed);
    EXPECT_EQ(Shown("next"), kGreen);
    EXPECT_EQ(Shown("end"), kBlue);
    EXPECT_EQ(Shown("past-end"), kBlue);
    EXPECT_EQ(Shown("home"), kRed);
    EXPECT_EQ(Shown("before-first"), kRed);
    EXPECT_EQ(Shown("prior"), kGreen);
    // Page Down on the last and Page Up on the first; Home and End at their
    // own ends are silent.
    EXPECT_EQ(r.all("beep").size(), 2u) << r.describe();
}

// An unchanged picture would look the same if loaded again, so the number of presents is compared
// instead: a key that loads nothing adds none to those of the shorter run.
TEST_F(Browsing, HomeOnTheFirstAndEndOnTheLastLoadNothing) {
    size_t baseline = Run("").all("present").size();
    EXPECT_EQ(Run("key HOME\n").all("present").size(), baseline);
    EXPECT_EQ(Run("key END\nkey END\n").all("present").size(), Run("key END\n").all("present").size());
}

// The waits end at 3999, 4000, 8000 and 12000 ms, which pins the first step to the exact
// millisecond and puts the wrap from c.bmp to a.bmp at the third. The final 8000 ms would cover
// two more steps if the second RETURN had not stopped it.
TEST_F(Browsing, TheSlideshowStepsEveryFourSecondsAndWraps) {
    Run("key RETURN\nwait 3999\n" + Eyes("before") + "wait 1\n" + Eyes("1") + "wait 4000\n" + Eyes("2") +
        "wait 4000\n" + Eyes("3") + "key RETURN\nwait 8000\n" + Eyes("stopped"));
    EXPECT_EQ(Shown("before"), kRed);
    EXPECT_EQ(Shown("1"), kGreen);
    EXPECT_EQ(Shown("2"), kBlue);
    EXPECT_EQ(Shown("3"), kRed);
    EXPECT_EQ(Shown("stopped"), kRed);
}

// The script ends 8000 ms after the first RETURN, so a timer left running would have moved on from
// red by then.
TEST_F(Browsing, EnterTwiceWithinFourSecondsChangesNothing) {
    Run("key RETURN\nwait 2000\nkey RETURN\nwait 6000\n" + Eyes("after"));
    EXPECT_EQ(Shown("after"), kRed);
}

TEST_F(Browsing, AKeyThatMovesStopsTheSlideshowOneThatBeepsDoesNot) {
    // Had the slideshow survived the move to b.bmp, 8000 ms would have taken it through c.bmp to
    // a.bmp, so green proves that it stopped.
    Run("key RETURN\nkey NEXT\nwait 8000\n" + Eyes("moved"));
    EXPECT_EQ(Shown("moved"), kGreen);

    // NEXT on the last picture only beeps. The tick at 4000 ms then wraps to a.bmp; a stopped
    // slideshow would still show blue.
    Run("key END\nkey RETURN\nkey NEXT\nwait 4000\n" + Eyes("beeped"));
    EXPECT_EQ(Shown("beeped"), kRed);
}

// The position moves on although the load fails: the second NEXT reaches c.bmp instead of trying
// b.bmp again.
TEST_F(Browsing, APictureThatFailsToLoadLeavesThePreviousOneShown) {
    ovtest::WriteFile(s_.path("b.bmp"), "BM broken");
    RunResult r = Run("key NEXT\n" + Eyes("failed") + "key NEXT\n" + Eyes("after"));
    EXPECT_EQ(Shown("failed"), kRed);
    EXPECT_EQ(Shown("after"), kBlue);
    EXPECT_NE(r.debugOutput.find("Can't load bitmap\n"), std::string::npos) << r.describe();
}

// The name goes onto the front surface only: yellow text on a blue band,
// seen by the left eye alone.
TEST_F(Browsing, F1WritesTheNameForTheLeftEyeOnly) {
    // Over a black picture the overlay's yellow and blue can't be confused with the image, and a
    // right-eye pixel that isn't black counts as a stray.
    ovtest::WriteBmp24(s_.path("a.bmp"), Image(64, 32, kBlack));
    Run("key F1\n" + Eyes("named"));
    Image eyes;
    ASSERT_TRUE(ovtest::ReadPng(s_.work("named.png"), &eyes));
    int yellow = 0, blue = 0, rightEyeOther = 0;
    for (int y = 0; y < 40; y++) {
        for (int x = 0; x < 200; x++) {
            yellow += eyes.at(x, y) == 0xFFFF00;
            blue += eyes.at(x, y) == 0x0000FF;
            rightEyeOther += eyes.at(640 + x, y) != kBlack;
        }
    }
    // Lower bounds, not exact counts, so the shapes of the letters don't matter.
    EXPECT_GT(yellow, 10);
    EXPECT_GT(blue, 50);
    EXPECT_EQ(rightEyeOther, 0);
    EXPECT_EQ(eyes.at(0, 0), 0x0000FFu) << "the band starts at the corner";
    EXPECT_EQ(eyes.at(300, 240), kBlack);
}

// The two beeps belong to NEXT and PRIOR. F1, HOME, END and DELETE are silent on an empty list,
// and DELETE opens no box.
TEST(NoPictures, F1AndTheMovingKeysDoNothingButBeep) {
    Scenario s;
    std::string before = s.work("before.png"), after = s.work("after.png");
    s.script("eyes " + before + "\nkey F1\nkey HOME\nkey END\nkey DELETE\nkey NEXT\nkey PRIOR\neyes " + after +
             "\nclose\n");
    RunResult r = s.run();
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_EQ(ovtest::ReadFile(before), ovtest::ReadFile(after));
    // Rules out a match between two captures that are both empty.
    EXPECT_FALSE(ovtest::ReadFile(before).empty());
    EXPECT_EQ(r.first("message-box"), nullptr) << r.describe();
    EXPECT_EQ(r.all("beep").size(), 2u) << r.describe();
}

// With a single picture the wrap leads back to the same one and the screen looks unchanged, so the
// ticks are recognised by the trace times of the presents, 4000 and 8000 ms.
TEST(OnePicture, EverySlideshowTickShowsItAgain) {
    Scenario s;
    ovtest::WriteBmp24(s.path("only.bmp"), Image(64, 32, kRed));
    s.script("key RETURN\nwait 4000\nwait 4000\nclose\n");
    RunResult r = s.run();
    ASSERT_EQ(r.exitStatus, 0) << r.describe();
    bool at4000 = false, at8000 = false;
    for (const ovtest::TraceLine* line : r.all("present")) {
        at4000 |= line->t == 4000;
        at8000 |= line->t == 8000;
    }
    EXPECT_TRUE(at4000 && at8000) << r.describe();
}

}  // namespace
