// The order in which the queue hands out messages, and the calls that send
// at once instead of queueing.
#include "platform/kernel/page_blocks.h"
#include "recording_window.h"

namespace usertest {
namespace {

using MessageQueueTest = UserTest;

TEST_F(MessageQueueTest, PostedComeBeforePaintAndPaintBeforeTimer) {
    HWND hwnd = CreateRecorderWindow();
    ASSERT_TRUE(hwnd);
    ASSERT_TRUE(SetTimer(hwnd, 7, 10, nullptr));
    // The clock is set directly, not by a device step, so the timer set at 0 for 10 ms is already
    // due when the loop starts and all four messages compete.
    device.now_ = 10;  // the timer is due before anything is fetched
    ASSERT_TRUE(PostMessageA(hwnd, WM_USER, 1, 0));
    ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 1, 2, 0));

    std::vector<UINT> order;
    MSG msg;
    while (order.size() < 4 && GetMessageA(&msg, nullptr, 0, 0)) {
        order.push_back(msg.message);
        // DefWindowProcA validates the window here; without this dispatch WM_PAINT would come
        // again and keep the timer back.
        DispatchMessageA(&msg);
        if (msg.message == WM_TIMER) KillTimer(hwnd, 7);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_PAINT, WM_TIMER}));
}

TEST_F(MessageQueueTest, PostedDuringPaintGoesBeforeTheTimer) {
    HWND hwnd = CreateRecorderWindow();
    SetTimer(hwnd, 1, 10, nullptr);
    // The clock is still 0 here: the step ends at 50, but the first wait stops at the timer's
    // deadline, 10, so the paint and the message it posts are handled before the timer is due.
    device.wait(50);
    TheRecorder().hook = [&](HWND h, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_PAINT) PostMessageA(h, WM_USER, 0, 0);
        if (message == WM_TIMER) PostQuitMessage(0);
        return false;
    };
    RunLoop();
    EXPECT_EQ(TheRecorder().names(hwnd), "NCCREATE CREATE PAINT ERASEBKGND USER TIMER");
}

TEST_F(MessageQueueTest, QuitEndsTheLoopOnlyAfterThePostedMessages) {
    HWND hwnd = CreateRecorderWindow();
    PostMessageA(hwnd, WM_USER, 0, 0);
    PostQuitMessage(5);
    // Posted after the quit yet still delivered, because WM_QUIT is given out only when no posted
    // message is left.
    PostMessageA(hwnd, WM_USER + 1, 0, 0);
    EXPECT_EQ(RunLoop(), 5);
    // Quitting does not wait for painting.
    EXPECT_EQ(TheRecorder().names(hwnd), "NCCREATE CREATE USER USER+1");
}

TEST_F(MessageQueueTest, UpdateWindowPaintsAtOnceAndOnlyWhenNeeded) {
    HWND hwnd = CreateRecorderWindow();
    TheRecorder().clear();
    ASSERT_TRUE(UpdateWindow(hwnd));
    EXPECT_EQ(TheRecorder().names(hwnd), "PAINT ERASEBKGND");
    TheRecorder().clear();
    UpdateWindow(hwnd);  // validated by DefWindowProcA's paint
    EXPECT_EQ(TheRecorder().names(hwnd), "");
    // FALSE asks for no erase, so the next paint comes without ERASEBKGND.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(TheRecorder().names(hwnd), "PAINT");
}

TEST_F(MessageQueueTest, HiddenWindowsAreNotPainted) {
    HWND hwnd = CreateRecorderWindow("hidden", WS_POPUP);
    PostMessageA(hwnd, WM_USER, 0, 0);
    PostQuitMessage(0);
    RunLoop();
    UpdateWindow(hwnd);
    EXPECT_EQ(TheRecorder().names(hwnd), "NCCREATE CREATE USER");
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    EXPECT_EQ(TheRecorder().names(hwnd), "NCCREATE CREATE USER PAINT ERASEBKGND");
}

TEST_F(MessageQueueTest, TranslateMessageMakesTheCharacterNext) {
    HWND hwnd = CreateRecorderWindow();
    SetFocus(hwnd);
    UpdateWindow(hwnd);
    // KEYUP is already waiting when the loop translates KEYDOWN, so the WM_CHAR has to go in front
    // of it rather than to the end.
    ov::input::PressKey('A');
    PostQuitMessage(0);
    RunLoop();
    EXPECT_EQ(TheRecorder().names(hwnd), "NCCREATE CREATE PAINT ERASEBKGND KEYDOWN CHAR KEYUP");
    for (const Seen& s : TheRecorder().seen) {
        if (s.message == WM_CHAR) {
            EXPECT_EQ(s.wParam, WPARAM('a'));
        }
    }
}

TEST_F(MessageQueueTest, SendAndPostToADeadWindowDoNothing) {
    HWND hwnd = CreateRecorderWindow();
    DestroyWindow(hwnd);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
    EXPECT_FALSE(SetTimer(hwnd, 1, 100, nullptr));
}

TEST_F(MessageQueueTest, AnEmptyQueueWaitsForTheDeviceUntilTheNextTimer) {
    HWND hwnd = CreateRecorderWindow();
    // Painted first, or GetMessageA would return WM_PAINT instead of waiting.
    UpdateWindow(hwnd);
    SetTimer(hwnd, 3, 500, nullptr);
    MSG msg;
    // With no steps queued, the device's wait jumps the clock straight to the deadline, 500.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_EQ(msg.wParam, WPARAM(3));
    EXPECT_EQ(device.now_, 500u);
    EXPECT_FALSE(device.starved);
}

TEST_F(MessageQueueTest, KeptPictureBlocksGoBackOnlyOnceTheProgramRests) {
    namespace blocks = ov::page_blocks;
    const size_t bytes = size_t(8) << 20;
    blocks::Give(blocks::Take(bytes, false), bytes);
    // A key soon after the picture: its blocks are still there for the next.
    device.wait(blocks::kRestMs - 1);
    // Runs at the wait after the one that brings the clock to kRestMs - 1; the null window posts
    // to the thread itself.
    device.then([] { PostMessageA(nullptr, WM_USER, 0, 0); });
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, UINT(WM_USER));
    EXPECT_TRUE(blocks::AnyKept());
    // Then nothing more: once the program has rested they go back, and the
    // wait goes on without a deadline of its own.
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_FALSE(blocks::AnyKept());
    // The rest is counted anew from the message at kRestMs - 1, so it ends kRestMs later, at 2 *
    // kRestMs - 1. The wait after that has no deadline, so the device posts the WM_QUIT that made
    // GetMessageA return FALSE.
    EXPECT_EQ(device.now_, 2 * blocks::kRestMs - 1);
    EXPECT_TRUE(device.starved);
}

}  // namespace
}  // namespace usertest
