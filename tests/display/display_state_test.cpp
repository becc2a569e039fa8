// The display set-up, its fatal errors and release, the presenter and the
// loaders, over the layer's headless device with faults from its own seam.
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/display.h"
#include "loading/picture.h"
#include "platform/device/device.h"
#include "platform/faults/faults.h"
#include "platform/gdi/pixel_heap.h"
#include "platform/trace/trace.h"
#include "shell/viewer.h"
#include "support/image.h"
#include "support/scenario.h"
#include "support/temp_dir.h"
#include "support/test_window.h"

namespace {

// Each test runs on a fresh headless device, window and temporary directory, and most start by
// calling InitDisplay. Faults are injected by name, and results are read back from DisplayState,
// from reference counts and from the trace and debug files the code writes. The fixture shares its
// state with the viewer through the globals MainWindow, PictureList and DisplayState, so TearDown
// has to put them back for the next test.
class DisplayStateTest : public ::testing::Test {
protected:
    ovtest::TempDir dir;
    IDirectDraw* first = nullptr;
    HWND window = nullptr;
    char* entry = nullptr;

    void SetUp() override {
        // Every box the code under test shows is answered with OK.
        ovtest::WriteFile(dir.file("script"), "click 1\nclick 1\nclick 1\n");
        // The variables name files in this test's own directory, so they are set before the trace
        // is reopened and before the window is created.
        setenv("OCULVIEW_DEVICE", "headless", 1);
        setenv("OCULVIEW_SCRIPT", dir.file("script").c_str(), 1);
        setenv("OCULVIEW_DEBUG_OUTPUT", dir.file("debug").c_str(), 1);
        setenv("OCULVIEW_TRACE", dir.file("trace").c_str(), 1);
        ov::SetDeviceForTesting(nullptr);
        ov::ReopenTrace();
        ov::SetFaults("");

        window = ovtest::CreateTestWindow("DisplayStateTest", "display");
        ASSERT_NE(window, nullptr);
        MainWindow = window;
    }

    // Works from whatever state a test left, including one that stopped at a failed assertion. The
    // pending picture goes before the display that made it, and the window is checked first
    // because the fatal error path has already destroyed it in some tests.
    void TearDown() override {
        if (DisplayState.pendingPicture) {
            DisplayState.pendingPicture->Release();
            DisplayState.pendingPicture = nullptr;
        }
        ReleaseDisplay();
        if (first) first->Release();
        if (IsWindow(window)) DestroyWindow(window);
        MainWindow = nullptr;
        // The entries are static storage from ShowOneEntry, so they are only forgotten here;
        // FreePictureList would pass them to free().
        PictureList.entries = nullptr;
        PictureList.count = 0;
        PictureList.current = 0;
        ov::SetFaults("");
        unsetenv("OCULVIEW_SCRIPT");
        unsetenv("OCULVIEW_DEBUG_OUTPUT");
        unsetenv("OCULVIEW_TRACE");
        ov::ReopenTrace();
        ov::SetDeviceForTesting(nullptr);
    }

    std::string DebugOutput() { return ovtest::ReadFile(dir.file("debug")); }

    // Reads the whole file anew on each call, so counts taken from it are totals since the test
    // began, not since the last look. Lines that do not parse are skipped.
    std::vector<ovtest::TraceLine> Trace() {
        std::vector<ovtest::TraceLine> lines;
        std::istringstream in(ovtest::ReadFile(dir.file("trace")));
        std::string text;
        ovtest::TraceLine line;
        while (std::getline(in, text))
            if (ovtest::ParseTraceLine(text, &line)) lines.push_back(line);
        return lines;
    }
    int CountEvents(const std::string& event) {
        int n = 0;
        for (const ovtest::TraceLine& line : Trace()) n += line.event == event;
        return n;
    }
    // Gives only the first box of the trace; a test that cares about further ones counts the
    // events as well.
    std::string BoxText() {
        for (const ovtest::TraceLine& line : Trace())
            if (line.event == "message-box") return line.str("caption") + ": " + line.str("text");
        return "no box";
    }

    // Makes the list hold one name without the heap. The array and string are static because
    // PictureList keeps pointing at them after the return; a second call overwrites the first
    // name.
    void ShowOneEntry(const std::string& name) {
        static char* entries[1];
        static std::string stored;
        stored = name;
        entries[0] = &stored[0];
        PictureList.entries = entries;
        PictureList.count = 1;
        PictureList.current = 0;
    }

    // Needs a successful InitDisplay, since it calls through DisplayState.directDraw. The caller
    // owns the one reference returned.
    IDirectDrawSurface4* Offscreen(DWORD width, DWORD height) {
        DDSURFACEDESC2 desc = {};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface4* surface = nullptr;
        EXPECT_EQ(DisplayState.directDraw->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return surface;
    }
};

// One failing start-up step and what had been reached by then. The flags build on each other: a
// failing SetDisplayMode has the first interface and exclusive mode but no mode set, so it expects
// no display-mode event, yet one display-restored event once the interface is released.
struct SetupFault {
    const char* fault;
    const char* text;
    bool firstInterface;  // whether DirectDrawCreate gave one
    bool exclusive;       // exclusive mode was had: it lasts until the first interface goes
    bool modeSet;         // and 640 x 480 x 16 with it
};

class DisplaySetupTest : public DisplayStateTest, public ::testing::WithParamInterface<SetupFault> {};

TEST_P(DisplaySetupTest, FailingStepIsReportedAndEverythingReleased) {
    const SetupFault& c = GetParam();
    ov::SetFaults(c.fault);
    HRESULT result = InitDisplay(window, &first);
    EXPECT_TRUE(FAILED(result)) << std::hex << result;

    EXPECT_EQ(BoxText(), std::string("Tavrel Binovue-Screenshot Viewer: ") + c.text);
    EXPECT_EQ(CountEvents("message-box"), 1);
    EXPECT_EQ(DisplayState.directDraw, nullptr);
    EXPECT_EQ(DisplayState.frontSurface, nullptr);
    EXPECT_EQ(DisplayState.backSurface, nullptr);
    EXPECT_FALSE(IsWindow(window)) << "the box's owner is destroyed after it";
    // InitDisplay hands the first interface back even when it fails, as InitViewer relies on when
    // it releases it after an error.
    EXPECT_EQ(first != nullptr, c.firstInterface);

    EXPECT_EQ(CountEvents("display-mode"), c.modeSet ? 1 : 0);
    EXPECT_EQ(CountEvents("display-restored"), 0) << "start-up still holds the first interface";
    // Releasing here, between the two counts, shows that this reference alone was still holding
    // exclusive mode. Clearing the pointer keeps TearDown from releasing it twice.
    if (first) {
        first->Release();
        first = nullptr;
    }
    EXPECT_EQ(CountEvents("display-restored"), c.exclusive ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DisplaySetupTest,
    ::testing::Values(SetupFault{"DirectDrawCreate", "DirectDrawCreate FAILED", false, false, false},
                      SetupFault{"QueryInterface", "QueryInterface FAILED", true, false, false},
                      SetupFault{"SetCooperativeLevel", "SetCooperativeLevel FAILED", true, false, false},
                      SetupFault{"SetDisplayMode", "SetDisplayMode FAILED", true, true, false},
                      SetupFault{"CreateSurface.primary", "CreateSurface FAILED", true, true, true},
                      SetupFault{"GetAttachedSurface", "GetAttachedSurface FAILED", true, true, true}),
    [](const ::testing::TestParamInfo<SetupFault>& info) {
        std::string name = info.param.fault;
        // Test names may hold only letters, digits and underscores, so CreateSurface.primary
        // becomes CreateSurface_primary.
        for (char& ch : name)
            if (ch == '.') ch = '_';
        return name;
    });

TEST_F(DisplayStateTest, ReadyDisplayIsReleasedOnceAndASecondReleaseDoesNothing) {
    ASSERT_EQ(InitDisplay(window, &first), DD_OK);
    EXPECT_NE(DisplayState.directDraw, nullptr);
    EXPECT_NE(DisplayState.frontSurface, nullptr);
    EXPECT_NE(DisplayState.backSurface, nullptr);
    EXPECT_EQ(CountEvents("message-box"), 0);
    first->Release();
    first = nullptr;
    EXPECT_EQ(CountEvents("display-restored"), 0) << "the IDirectDraw4 keeps the display";

    ReleaseDisplay();
    EXPECT_EQ(DisplayState.directDraw, nullptr);
    EXPECT_EQ(DisplayState.frontSurface, nullptr);
    EXPECT_EQ(DisplayState.backSurface, nullptr);
    EXPECT_EQ(CountEvents("display-restored"), 1);
    // The count stays at 1 because the first release cleared the pointers. TearDown depends on
    // this, as it calls ReleaseDisplay after every test, even those that have already released.
    ReleaseDisplay();
    EXPECT_EQ(CountEvents("display-restored"), 1);
}

TEST_F(DisplayStateTest, FatalErrorTextIsBoundedByItsBuffer) {
    std::string longText(300, 'x');
    HRESULT result = ShowFatalError(window, E_FAIL, "%s", longText.c_str());
    EXPECT_EQ(result, E_FAIL);
    // Of the 300 characters only the first 127 reach the box, and the error code passed in comes
    // back unchanged.
    EXPECT_EQ(BoxText(), "Tavrel Binovue-Screenshot Viewer: " + std::string(127, 'x'));
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DisplayStateTest, PresenterReleasesAOnePixelWidePictureAfterBothBlits) {
    ASSERT_EQ(InitDisplay(window, &first), DD_OK);
    IDirectDrawSurface4* picture = Offscreen(1, 480);
    ASSERT_NE(picture, nullptr);
    // The surface now has two references, one for pendingPicture and one for the test. The final
    // Release returns 0 only if BlitCurPic dropped exactly one; without the extra reference the
    // pointer would be dead by then.
    picture->AddRef();
    DisplayState.pendingPicture = picture;
    BlitCurPic();
    EXPECT_EQ(DisplayState.pendingPicture, nullptr);
    EXPECT_EQ(picture->Release(), 0u) << "BlitCurPic let go of its reference";
    EXPECT_EQ(DebugOutput(), "BlitCurPic\nBlitCurPic done\n");
}

TEST_F(DisplayStateTest, FailedLoadDropsAStalePendingPictureAndReportsIt) {
    ASSERT_EQ(InitDisplay(window, &first), DD_OK);
    IDirectDrawSurface4* stale = Offscreen(8, 8);
    // Again one reference for the test and one for pendingPicture, so the final Release can prove
    // that the stale picture was let go once.
    stale->AddRef();
    DisplayState.pendingPicture = stale;
    ShowOneEntry("missing.bmp");
    LoadCurrentPicture();
    EXPECT_EQ(DisplayState.pendingPicture, nullptr);
    EXPECT_EQ(stale->Release(), 0u);
    // The first line comes from the loader and the second from LoadCurrentPicture:
    // LoadFirstPicture, which fails on the same kind of name, leaves only the first and shows a
    // box instead.
    EXPECT_EQ(DebugOutput(), "Can't find bitmap or wrong format\nCan't load bitmap\n");
}

TEST_F(DisplayStateTest, FirstPictureThatCannotLoadIsFatal) {
    ASSERT_EQ(InitDisplay(window, &first), DD_OK);
    ShowOneEntry("missing.jps");
    EXPECT_EQ(LoadFirstPicture(), 0);
    EXPECT_EQ(DebugOutput(), "Can't find bitmap or wrong format\n");
    EXPECT_EQ(BoxText(), "Tavrel Binovue-Screenshot Viewer: DDLoadBitmap FAILED");
    EXPECT_EQ(DisplayState.directDraw, nullptr);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DisplayStateTest, NameThatDoesNotFitAPathIsRefusedNotCut) {
    ASSERT_EQ(InitDisplay(window, &first), DD_OK);
    // Cut to MAX_PATH - 1 characters, the name would be that of a picture
    // that exists.
    std::string name = dir.file(std::string(300, 'a') + ".bmp");
    // With MAX_PATH at 260 this keeps 259 characters, which loses the extension and part of the
    // run of letters.
    std::string cut = name.substr(0, MAX_PATH - 1);
    ovtest::WriteBmp24(cut, ovtest::Image(4, 4, 0));
    EXPECT_EQ(DDLoadBitmap(DisplayState.directDraw, name.c_str(), 0, 0), nullptr);
    ovtest::WriteJpeg(cut, ovtest::Image(4, 4, 0));
    // Only the last four characters change, far beyond the cut, so the cut name still matches the
    // file, which now holds a JPEG for the .jps attempt.
    name.replace(name.size() - 4, 4, ".jps");
    EXPECT_EQ(DDLoadBitmap(DisplayState.directDraw, name.c_str(), 0, 0), nullptr);
    EXPECT_EQ(DebugOutput(), "Can't find bitmap or wrong format\nCan't find bitmap or wrong format\n");
}

TEST_F(DisplayStateTest, PictureWithoutMemoryDcIsReportedAndStillGivesASurface) {
    ASSERT_EQ(InitDisplay(window, &first), DD_OK);
    std::string path = dir.file("a.bmp");
    ovtest::WriteBmp24(path, ovtest::Image(6, 4, 0xFFFFFF));
    ov::SetFaults("CreateCompatibleDC");
    IDirectDrawSurface4* surface = DDLoadBitmap(DisplayState.directDraw, path.c_str(), 0, 0);
    ASSERT_NE(surface, nullptr);
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    surface->GetSurfaceDesc(&desc);
    // The size still comes from the 6 x 4 file although no pixels could be copied through a memory
    // DC.
    EXPECT_EQ(desc.dwWidth, 6u);
    EXPECT_EQ(desc.dwHeight, 4u);
    surface->Release();
    EXPECT_EQ(DebugOutput(), "createcompatible dc failed\n");
}

// Two equal halves of a 1281 pixel wide picture are 640 columns each and cover columns 0 to 1279,
// so column 1280 belongs to neither eye and must be black, not leftover memory.
TEST_F(DisplayStateTest, OddWidthJpsLeavesItsLastSurfaceColumnBlack) {
    ASSERT_EQ(InitDisplay(window, &first), DD_OK);
    std::string path = dir.file("odd.jps");
    ovtest::WriteJpeg(path, ovtest::Image(1281, 6, 0xFFFFFF));
    // Whatever the surface's block held before.
    for (int fill : {0xA5, 0xFF}) {
        ov::pixel_heap::FillOverwriteBlocksWith(fill);
        IDirectDrawSurface4* surface = DDLoadBitmap(DisplayState.directDraw, path.c_str(), 0, 0);
        // Reset straight after the load, before an assertion can leave the test with the fill
        // still in force.
        ov::pixel_heap::FillOverwriteBlocksWith(-1);
        ASSERT_NE(surface, nullptr);
        HDC dc = nullptr;
        ASSERT_EQ(surface->GetDC(&dc), DD_OK);
        for (int y = 0; y < 6; ++y) {
            EXPECT_EQ(GetPixel(dc, 1280, y), RGB(0, 0, 0)) << fill << ": row " << y;
            EXPECT_EQ(GetPixel(dc, 1279, y), RGB(255, 255, 255)) << fill << ": row " << y;
            EXPECT_EQ(GetPixel(dc, 0, y), RGB(255, 255, 255)) << fill << ": row " << y;
        }
        surface->ReleaseDC(dc);
        surface->Release();
    }
}

TEST_F(DisplayStateTest, NoPictureScreenCopesWithoutSurfaceOrDc) {
    ASSERT_EQ(InitDisplay(window, &first), DD_OK);
    ov::SetFaults("CreateSurface.offscreen");
    PrepareNoPictureScreen();
    EXPECT_EQ(DisplayState.pendingPicture, nullptr);

    // Replaces the previous fault, so the surface can be created this time and only its DC is
    // refused.
    ov::SetFaults("GetDC.surface");
    PrepareNoPictureScreen();
    ASSERT_NE(DisplayState.pendingPicture, nullptr) << "black, without its text, and still pending";
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    DisplayState.pendingPicture->GetSurfaceDesc(&desc);
    // Twice the 640 pixel width of the display mode: one view for each eye, side by side. TearDown
    // releases this pending surface.
    EXPECT_EQ(desc.dwWidth, 1280u);
    EXPECT_EQ(desc.dwHeight, 480u);
}

}  // namespace
