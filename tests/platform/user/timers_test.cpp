// Timers on the device's virtual clock.
#include <utility>

#include "recording_window.h"

namespace usertest {
namespace {

using TimersTest = UserTest;

using Tick = std::pair<WPARAM, uint64_t>;  // timer id, clock

// Filters the shared recorder log by window and keeps the order of arrival, so one comparison
// checks ids, clock times and sequence together.
std::vector<Tick> Ticks(HWND hwnd) {
    std::vector<Tick> ticks;
    for (const Seen& s : TheRecorder().seen)
        if (s.hwnd == hwnd && s.message == WM_TIMER) ticks.emplace_back(s.wParam, s.time);
    return ticks;
}

TEST_F(TimersTest, FireInDueOrderAndReArmFromTheirDueTime) {
    HWND hwnd = CreateRecorderWindow();
    UpdateWindow(hwnd);
    SetTimer(hwnd, 1, 300, nullptr);
    SetTimer(hwnd, 2, 100, nullptr);
    SetTimer(hwnd, 3, 150, nullptr);
    TheRecorder().hook = [&](HWND h, UINT message, WPARAM id, LPARAM, LRESULT*) {
        if (message != WM_TIMER) return false;
        // Without the kill, timer 2 would come due again at 200, 300 and so on, and those ticks
        // would land in the list.
        if (id == 2) KillTimer(h, 2);  // a one-shot
        // At 600 timer 1 is handled first and posts the quit, so the tick of timer 3 due at the
        // same moment is not in the expected list.
        if (ov::Now() >= 600) PostQuitMessage(0);
        return true;
    };
    device.wait(1000);
    RunLoop();
    // 1 and 3 fall due together at 300 and 600: the one set first fires first.
    EXPECT_EQ(Ticks(hwnd), (std::vector<Tick>{{2, 100}, {3, 150}, {1, 300}, {3, 300}, {3, 450}, {1, 600}}));
    // Ticks fire at the very deadline; the clock never overshoots.
    EXPECT_EQ(device.now_, 600u);
}

TEST_F(TimersTest, SettingAnExistingTimerAgainRestartsIt) {
    HWND hwnd = CreateRecorderWindow();
    UpdateWindow(hwnd);
    SetTimer(hwnd, 1, 4000, nullptr);
    // The second SetTimer runs at 3000, before the first deadline of 4000, and moves it to 3000 +
    // 4000 = 7000. A tick at 4000 would mean the old deadline survived.
    device.wait(3000);
    device.then([&] { SetTimer(hwnd, 1, 4000, nullptr); });
    TheRecorder().hook = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_TIMER) PostQuitMessage(0);
        return false;
    };
    RunLoop();
    EXPECT_EQ(Ticks(hwnd), (std::vector<Tick>{{1, 7000}}));
}

TEST_F(TimersTest, IdsBelongToTheirWindowAndDieWithIt) {
    HWND first = CreateRecorderWindow("first");
    HWND second = CreateRecorderWindow("second");
    UpdateWindow(first);
    UpdateWindow(second);
    SetTimer(first, 1, 100, nullptr);
    SetTimer(second, 1, 150, nullptr);
    // Both windows use id 1, so this kill must leave the second window's timer alone; its tick at
    // 150 shows that it did.
    EXPECT_TRUE(KillTimer(first, 1));
    EXPECT_FALSE(KillTimer(first, 1));
    SetTimer(first, 1, 200, nullptr);
    TheRecorder().hook = [&](HWND h, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_TIMER && h == second) DestroyWindow(second);
        if (message == WM_TIMER && h == first) PostQuitMessage(0);
        return false;
    };
    RunLoop();
    EXPECT_EQ(Ticks(second), (std::vector<Tick>{{1, 150}}));
    EXPECT_EQ(Ticks(first), (std::vector<Tick>{{1, 200}}));
    // The loop ends at 200, before a surviving timer could tick again at 300, so it is this failed
    // kill that shows the timer went with its window.
    EXPECT_FALSE(KillTimer(second, 1));
}

TEST_F(TimersTest, PeriodsAreClampedAsWindowsDoes) {
    HWND hwnd = CreateRecorderWindow();
    struct Case {
        UINT elapse;
        uint64_t due;
    };
    // A negative number of seconds times 1000, taken unsigned, is the longest period.
    const Case cases[] = {{0, 10}, {1, 10}, {4000, 4000}, {0x7FFFFFFF, 0x7FFFFFFF}, {UINT(-1000), 0x7FFFFFFF}};
    for (const Case& c : cases) {
        // Reusing id 2 replaces the timer of the round before, which leaves one deadline to ask
        // for. No loop runs, so the clock stays at 0 and the deadline equals the clamped period.
        SetTimer(hwnd, 2, c.elapse, nullptr);
        uint64_t due = 0;
        ASSERT_TRUE(ov::user::NextTimerDue(&due));
        EXPECT_EQ(due, c.due) << c.elapse;
    }
}

uint64_t g_procTicks = 0;
// Stores the time it is given, not a count, and ends the loop after the first tick.
void CALLBACK CountTick(HWND, UINT message, UINT_PTR, DWORD time) {
    if (message == WM_TIMER) g_procTicks = time;
    PostQuitMessage(0);
}

TEST_F(TimersTest, ATimerProcedureIsCalledInsteadOfTheWindow) {
    HWND hwnd = CreateRecorderWindow();
    UpdateWindow(hwnd);
    // With no window the id passed in is ignored and a new one comes back, which the KillTimer
    // below needs.
    UINT_PTR id = SetTimer(nullptr, 0, 40, CountTick);
    EXPECT_NE(id, 0u);
    RunLoop();
    EXPECT_EQ(g_procTicks, 40u);
    EXPECT_TRUE(Ticks(hwnd).empty());
    EXPECT_TRUE(KillTimer(nullptr, id));
}

}  // namespace
}  // namespace usertest
