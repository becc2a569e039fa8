// Deleting the current picture while timers keep running under the modal
// confirmation box. The box is answered, and the list or the window
// changed, from a timer of the window, as the slideshow and the auto-close
// timer do in the viewer.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device/input.h"
#include "shell/shell_fixture.h"
#include "shell/viewer.h"
#include "support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

enum class WhileOpen { Nothing, Advance, DestroyWindow, DeleteAgain };

struct Race {
    WhileOpen action;
    int answer;
    bool boxWasActive = false;
    int nestedResult = -1;
};
Race* gRace = nullptr;
HWND gWindow = NULL;

void CALLBACK AnswerBox(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    switch (gRace->action) {
    case WhileOpen::Nothing:
        break;
    case WhileOpen::Advance:
        AdvancePicture();
        break;
    case WhileOpen::DeleteAgain:
        gRace->nestedResult = DeleteCurrentPicture(window);
        break;
    case WhileOpen::DestroyWindow:
        break;
    }
    gRace->boxWasActive = ov::input::ClickControl(gRace->answer);
    if (gRace->action == WhileOpen::DestroyWindow) DestroyWindow(window);
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class DeleteRace : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::PlaceProgramIn(folder_.path());
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) ovtest::WriteFile(folder_.file(name), "x");
        BuildFolderList(shelltest::WindowsPath(folder_.path()).c_str());
        static bool registered = false;
        if (!registered) {
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = PlainWindowProc;
            windowClass.lpszClassName = "DeleteRaceTest";
            RegisterClassA(&windowClass);
            registered = true;
        }
        gWindow = CreateWindowExA(0, "DeleteRaceTest", "viewer", WS_POPUP, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
        ASSERT_NE(gWindow, nullptr);
    }
    void TearDown() override {
        if (IsWindow(gWindow)) DestroyWindow(gWindow);
        FreePictureList();
        gRace = nullptr;
    }
    int Delete(Race* race) {
        gRace = race;
        SetTimer(gWindow, 9, 1, AnswerBox);
        return DeleteCurrentPicture(gWindow);
    }
    bool Exists(const char* name) const { return ovtest::FileExists(folder_.file(name)); }
    ovtest::TempDir folder_;
};

TEST_F(DeleteRace, YesDeletesTheShownEntryAndKeepsCurrentInRange) {
    PictureList.current = 2;
    Race race{WhileOpen::Nothing, IDYES};
    shelltest::TraceCapture trace;
    EXPECT_EQ(Delete(&race), 1);
    EXPECT_TRUE(race.boxWasActive);
    EXPECT_FALSE(Exists("c.bmp"));
    EXPECT_EQ(shelltest::PictureNames(), (Names{"a.bmp", "b.bmp"}));
    EXPECT_EQ(PictureList.current, 1);
    EXPECT_EQ(trace.Count("file-deleted"), 1);
}

TEST_F(DeleteRace, NoChangesNothing) {
    PictureList.current = 1;
    Race race{WhileOpen::Nothing, IDNO};
    EXPECT_EQ(Delete(&race), 0);
    EXPECT_TRUE(race.boxWasActive);
    EXPECT_TRUE(Exists("b.bmp"));
    EXPECT_EQ(PictureList.count, 3);
    EXPECT_EQ(PictureList.current, 1);
}

// The slideshow moved on while the box was open: the entry the box named
// goes, and current stays on the picture the slideshow had reached.
TEST_F(DeleteRace, TheEntryTheBoxNamedGoesEvenWhenCurrentMovedOn) {
    PictureList.current = 0;
    Race race{WhileOpen::Advance, IDYES};
    EXPECT_EQ(Delete(&race), 1);
    EXPECT_FALSE(Exists("a.bmp"));
    EXPECT_TRUE(Exists("b.bmp"));
    EXPECT_EQ(shelltest::PictureNames(), (Names{"b.bmp", "c.bmp"}));
    EXPECT_EQ(PictureList.entries[PictureList.current], std::string("b.bmp"));
}

TEST_F(DeleteRace, TheSlideshowWrappingPastTheShownEntryKeepsItsPicture) {
    PictureList.current = 2;
    Race race{WhileOpen::Advance, IDYES};  // current wraps to a.bmp
    EXPECT_EQ(Delete(&race), 1);
    EXPECT_FALSE(Exists("c.bmp"));
    EXPECT_EQ(shelltest::PictureNames(), (Names{"a.bmp", "b.bmp"}));
    EXPECT_EQ(PictureList.entries[PictureList.current], std::string("a.bmp"));
}

// The window was closed while the box was open: nothing is deleted,
// whatever the box was answered.
TEST_F(DeleteRace, NothingIsDeletedOnceTheWindowIsGone) {
    PictureList.current = 1;
    Race race{WhileOpen::DestroyWindow, IDYES};
    shelltest::TraceCapture trace;
    EXPECT_EQ(Delete(&race), 0);
    EXPECT_TRUE(race.boxWasActive);
    EXPECT_TRUE(Exists("b.bmp"));
    EXPECT_EQ(PictureList.count, 3);
    EXPECT_EQ(trace.Count("file-deleted"), 0);
}

// One box at a time: a second deletion asked for while the first box is
// open does nothing, so the first box's entry is still there to delete.
TEST_F(DeleteRace, ASecondDeletionWhileTheBoxIsOpenDoesNothing) {
    PictureList.current = 0;
    Race race{WhileOpen::DeleteAgain, IDYES};
    shelltest::TraceCapture trace;
    EXPECT_EQ(Delete(&race), 1);
    EXPECT_EQ(race.nestedResult, 0);
    EXPECT_EQ(trace.Count("message-box"), 1);
    EXPECT_EQ(shelltest::PictureNames(), (Names{"b.bmp", "c.bmp"}));
}

}  // namespace
