// Display set-up failures and loading failures, injected through the layer's
// fault list into the real viewer.
#include <string>

#include <gtest/gtest.h>

#include "scenarios/display_expectations.h"
#include "support/image.h"
#include "support/scenario.h"

namespace {

using namespace displaytest;
using ovtest::RunResult;
using ovtest::Scenario;

// The set-up tests and the unloadable first picture are all held to this caption, character for
// character.
const char kCaption[] = "Tavrel Binovue-Screenshot Viewer";

// A pair of the step name handed to OCULVIEW_FAULTS and the whole text of the box. The text is
// spelled out because it can't be built from the name: "CreateSurface.primary" is reported as
// "CreateSurface FAILED".
struct SetupFault {
    const char* fault;
    const char* text;
};

class DisplaySetupFaultTest : public ::testing::TestWithParam<SetupFault> {};

TEST_P(DisplaySetupFaultTest, BoxNamesTheStepAndTheProgramEndsWithoutItsLoop) {
    const SetupFault& c = GetParam();
    Scenario s;
    // With a loadable picture in the folder, the missing "present" event checked below can be put
    // down to the injected fault and not to the picture.
    ovtest::WriteBmp24(s.path("a.bmp"), Image(1280, 480, 0x204060));
    // The single click answers the box. A message loop started after it would run out of input and
    // leave a "script-ended" event, which the last check rules out.
    s.env("OCULVIEW_FAULTS", c.fault).script("click 1\n");
    RunResult result = s.run();
    EXPECT_EQ(result.exitStatus, 0) << result.describe();

    const ovtest::TraceLine* box = result.first("message-box");
    ASSERT_NE(box, nullptr) << result.describe();
    EXPECT_EQ(box->str("caption"), kCaption);
    EXPECT_EQ(box->str("text"), c.text);
    EXPECT_EQ(box->str("buttons"), "OK");
    // first() finds one box at most, so the count is needed to exclude a second box from a later
    // step that failed in turn.
    EXPECT_EQ(result.all("message-box").size(), 1u);
    // No picture reached the display, and the window went during the box's end.
    EXPECT_EQ(result.indexOf("present"), -1) << result.eventList();
    int ended = result.indexOf("message-box-ended");
    ASSERT_GE(ended, 0);
    // The search starts at the box's end, so a window destroyed earlier doesn't count. An event
    // that is missing gives -1, which also fails here because ended is at least 0.
    EXPECT_GT(result.indexOf("window-destroyed", ended), ended) << result.eventList();
    EXPECT_EQ(result.indexOf("script-ended"), -1) << "no message loop waited for input";
}

INSTANTIATE_TEST_SUITE_P(Steps, DisplaySetupFaultTest,
                         ::testing::Values(SetupFault{"DirectDrawCreate", "DirectDrawCreate FAILED"},
                                           SetupFault{"QueryInterface", "QueryInterface FAILED"},
                                           SetupFault{"SetCooperativeLevel", "SetCooperativeLevel FAILED"},
                                           SetupFault{"SetDisplayMode", "SetDisplayMode FAILED"},
                                           SetupFault{"CreateSurface.primary", "CreateSurface FAILED"},
                                           SetupFault{"GetAttachedSurface", "GetAttachedSurface FAILED"}),
                         [](const ::testing::TestParamInfo<SetupFault>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "CreateSurface.primary" has to become
                             // "CreateSurface_primary". The names must also stay distinct within
                             // the suite.
                             std::string name = info.param.fault;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

TEST(DisplayFaultsTest, ModeTheDisplayCannotShowEndsTheSameWay) {
    Scenario s;
    // The display offers 800x600x32 alone, so the mode change fails without an injected fault. No
    // picture is written, since the program ends before it would need one.
    s.env("OCULVIEW_MODES", "800x600x32").script("click 1\n");
    RunResult result = s.run();
    EXPECT_EQ(result.exitStatus, 0) << result.describe();
    const ovtest::TraceLine* box = result.first("message-box");
    ASSERT_NE(box, nullptr) << result.describe();
    EXPECT_EQ(box->str("text"), "SetDisplayMode FAILED");
}

TEST(DisplayFaultsTest, FirstPictureThatCannotLoadEndsAfterTheShutDownSteps) {
    Scenario s;
    // The name makes the file a candidate for the first picture while its contents can't be
    // decoded, so the display is set up and the failure falls in loading.
    ovtest::WriteFile(s.path("a.bmp"), "not a bitmap");
    s.script("click 1\n");
    RunResult result = s.run();
    EXPECT_EQ(result.exitStatus, 0) << result.describe();
    EXPECT_NE(result.debugOutput.find("Can't find bitmap or wrong format\n"), std::string::npos) << result.debugOutput;

    const ovtest::TraceLine* box = result.first("message-box");
    ASSERT_NE(box, nullptr) << result.describe();
    EXPECT_EQ(box->str("caption"), kCaption);
    EXPECT_EQ(box->str("text"), "DDLoadBitmap FAILED");
    // The box is shown while the 640 x 480 mode is still in force; the desktop
    // comes back when start-up lets go of the first interface.
    int shown = result.indexOf("message-box");
    int restored = result.indexOf("display-restored");
    // Because a box was found, shown is at least 0, and a "display-restored" event that is missing
    // (-1) fails this check too.
    EXPECT_GT(restored, shown) << result.eventList();
    EXPECT_GE(result.indexOf("window-destroyed"), 0) << result.eventList();
    EXPECT_EQ(result.indexOf("present"), -1) << result.eventList();
    const ovtest::TraceLine* exit = result.first("exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->num("code"), 0);
}

TEST(DisplayFaultsTest, SurfaceFailureWhileBrowsingKeepsThePreviousPicture) {
    Scenario s;
    ovtest::WriteBmp24(s.path("a.bmp"), Image(1280, 480, 0x204060));
    ovtest::WriteBmp24(s.path("b.bmp"), Image(1280, 480, 0xC08040));
    // The first off-screen surface is the first picture; the second is b.bmp's.
    s.env("OCULVIEW_FAULTS", "CreateSurface.offscreen@2")
        .script("eyes " + s.work("before.png") +
                "\n"
                "key NEXT\n"
                "eyes " +
                s.work("after.png") +
                "\n"
                "key ESCAPE\n");
    RunResult result = s.run();
    ASSERT_EQ(result.exitStatus, 0) << result.describe();

    // The layer fails the call with DDERR_OUTOFMEMORY.
    std::string expected =
        "Can't create surface : "
        "DDERR_OUTOFMEMORY - DirectDraw does not have enough memory to perform the operation\n"
        "Can't load bitmap\n";
    // The three messages are searched for as one string, so their order counts and nothing may
    // stand between them.
    EXPECT_NE(result.debugOutput.find(expected), std::string::npos) << result.debugOutput;
    EXPECT_EQ(result.all("message-box").size(), 0u);
    Image before = ReadCapture(s.work("before.png"));
    Image after = ReadCapture(s.work("after.png"));
    // Two captures that are wrong in the same way would still compare equal. The width here and
    // the colour of a.bmp below tie the comparison to the right picture.
    ASSERT_EQ(before.width, 1280);
    EXPECT_EQ(Differences(after, before), "");
    EXPECT_EQ(after.at(10, 10), Widen565(0x204060));
}

TEST(DisplayFaultsTest, CorruptJpsWhileBrowsingEndsTheProcessWithTheLibraryMessage) {
    Scenario s;
    ovtest::WriteBmp24(s.path("a.bmp"), Image(1280, 480, 0x204060));
    // The first two bytes, 'G' and 'I', are the 0x47 0x49 that the expected message quotes.
    ovtest::WriteFile(s.path("b.jps"), "GIF89a, not a JPEG stream");
    // ESCAPE would end the viewer with status 0, as in the other scenarios. The status of 1
    // expected below therefore shows that the process ended at NEXT.
    s.script("key NEXT\nkey ESCAPE\n");
    RunResult result = s.run();
    EXPECT_EQ(result.exitStatus, 1) << result.describe();
    EXPECT_NE(result.stdErr.find("Not a JPEG file: starts with 0x47 0x49"), std::string::npos) << result.stdErr;
    int restored = result.indexOf("display-restored");
    int exit = result.indexOf("exit");
    ASSERT_GE(restored, 0) << result.eventList();
    // This has to be an ASSERT: exit is used as an index into the trace next, and being greater
    // than restored also proves that it isn't -1.
    ASSERT_GT(exit, restored) << result.eventList();
    EXPECT_EQ(result.trace[size_t(exit)].num("code"), 1);
    EXPECT_EQ(result.all("message-box").size(), 0u);
}

}  // namespace
