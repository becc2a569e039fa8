// The first-run helpers: centring a dialog on the screen and removing the
// viewer's Run entry.
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "shell/shell_fixture.h"
#include "shell/viewer.h"
#include "support/temp_dir.h"

namespace {

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The class is registered on the first call alone, because RegisterClassA fails for a name the
// process has already registered. A popup has neither caption nor sizing border, so width and
// height are the outer size that GetWindowRect reports. The caller destroys the window.
HWND MakeWindow(int x, int y, int width, int height) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = PlainWindowProc;
        windowClass.lpszClassName = "CenterDialogTest";
        RegisterClassA(&windowClass);
        registered = true;
    }
    return CreateWindowExA(0, "CenterDialogTest", "box", WS_POPUP, x, y, width, height, NULL, NULL, NULL, NULL);
}

// left = (screen width - width) / 2 and the same for top, truncated toward
// zero, so a window one pixel too large for the screen still starts at 0.
TEST(CenterDialog, CentresOnTheScreenWithSignedTruncation) {
    struct Case {
        int width, height, left, top;
    };
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(cx, 0);
    // The last row separates truncation from rounding down: a window 3 pixels too wide gives -3 /
    // 2 = -1 and one 5 too tall gives -5 / 2 = -2, where rounding down would give -2 and -3.
    const Case cases[] = {
        {400, 300, (cx - 400) / 2, (cy - 300) / 2},
        {401, 301, (cx - 401) / 2, (cy - 301) / 2},
        {cx + 1, cy + 1, 0, 0},
        {cx + 3, cy + 5, -1, -2},
    };
    for (const Case& c : cases) {
        // The start corner is far from the expected ones: on a 1280x1024 screen the first case
        // must move from 17,23 to 440,362, so a call that leaves the window in place fails.
        HWND window = MakeWindow(17, 23, c.width, c.height);
        ASSERT_NE(window, nullptr);
        CenterDialog(window);
        RECT rect;
        ASSERT_TRUE(GetWindowRect(window, &rect));
        EXPECT_EQ(rect.left, c.left) << c.width;
        EXPECT_EQ(rect.top, c.top) << c.height;
        EXPECT_EQ(rect.right - rect.left, c.width) << "the size stays";
        EXPECT_EQ(rect.bottom - rect.top, c.height) << "the size stays";
        DestroyWindow(window);
    }
}

// Points the machine-wide and the per-user configuration folders at two separate temporary
// folders, so that a removal can be pinned to one of them. The folders outlive TearDown, so the
// variables are unset before the paths they name disappear.
class RunEntry : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_DIRS", system_.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", user_.path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_DIRS");
        unsetenv("XDG_CONFIG_HOME");
    }
    // The result of mkdir is ignored because the folder may already exist, as it does when "Other"
    // is added after "OculView".
    static void Entry(const std::string& folder, const std::string& name) {
        mkdir((folder + "/autostart").c_str(), 0755);
        ovtest::WriteFile(folder + "/autostart/" + name + ".desktop", "[Desktop Entry]\n");
    }
    ovtest::TempDir system_;
    ovtest::TempDir user_;
};

// The user's entry of the name would start the first run again at the next
// log-on: it goes with the machine's, and nothing else does.
TEST_F(RunEntry, RemovesTheViewersEntryFromBothFolders) {
    Entry(system_.path(), "OculView");
    Entry(system_.path(), "Other");
    Entry(user_.path(), "OculView");
    Entry(user_.path(), "Other");
    shelltest::TraceCapture trace;
    RemoveRunEntry(RUN_KEY_PATH, RUN_VALUE_NAME);
    EXPECT_FALSE(ovtest::FileExists(system_.path() + "/autostart/OculView.desktop"));
    EXPECT_FALSE(ovtest::FileExists(user_.path() + "/autostart/OculView.desktop"));
    EXPECT_TRUE(ovtest::FileExists(system_.path() + "/autostart/Other.desktop"));
    EXPECT_TRUE(ovtest::FileExists(user_.path() + "/autostart/Other.desktop"));
    ASSERT_EQ(trace.Count("registry-value-deleted"), 2);
    for (const ovtest::TraceLine& line : trace.Lines()) {
        if (line.event != "registry-value-deleted") continue;
        EXPECT_EQ(line.str("value"), "OculView");
    }
}

// One capture spans the three calls, so a deletion logged by any of them fails the final count.
TEST_F(RunEntry, AMissingEntryOrFolderIsNoError) {
    shelltest::TraceCapture trace;
    RemoveRunEntry(RUN_KEY_PATH, RUN_VALUE_NAME);  // no autostart folder
    mkdir((system_.path() + "/autostart").c_str(), 0755);
    RemoveRunEntry(RUN_KEY_PATH, RUN_VALUE_NAME);  // no entry in it
    RemoveRunEntry("Software\\Elsewhere", RUN_VALUE_NAME);
    EXPECT_EQ(trace.Count("registry-value-deleted"), 0);
}

}  // namespace
