/*
 * Keeps the running timers in one table and turns those that are due into WM_TIMER messages.
 * SetTimer adds or re-arms an entry, which is identified by window and id together. NextTimerDue
 * tells how long a caller may wait, and TakeDueTimer yields one message per call and moves that
 * timer's due time past `now`.
 */
#include <algorithm>
#include <vector>

#include "platform/device/device.h"
#include "platform/user/window_table.h"

namespace ov::user {
namespace {

// Windows clamps periods to these bounds.
constexpr UINT kMinimumPeriod = 10;
constexpr UINT kMaximumPeriod = 0x7FFFFFFF;

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    uint64_t due;
    TIMERPROC proc;
    unsigned long long order;  // breaks ties between timers due together
};

struct TimerTable {
    std::vector<Timer> timers;
    unsigned long long nextOrder = 1;
    UINT_PTR nextThreadId = 1;
};

TimerTable& Timers() {
    static TimerTable table;
    return table;
}

// Thread timers are filed under a null window. The iterator does not survive adding or erasing a
// timer.
std::vector<Timer>::iterator Find(HWND hwnd, UINT_PTR id) {
    auto& timers = Timers().timers;
    return std::find_if(timers.begin(), timers.end(),
                        [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
}

}  // namespace

void ClearTimers() { Timers() = TimerTable(); }

void KillTimersOf(HWND hwnd) {
    auto& timers = Timers().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& timer) { return timer.hwnd == hwnd; }),
                 timers.end());
}

bool NextTimerDue(uint64_t* due) {
    auto& timers = Timers().timers;
    // `*due` is left untouched when there is no timer.
    if (timers.empty()) return false;
    uint64_t earliest = kNoDeadline;
    for (const Timer& timer : timers) earliest = std::min(earliest, timer.due);
    *due = earliest;
    return true;
}

bool TakeDueTimer(uint64_t now, MSG* msg) {
    auto& timers = Timers().timers;
    Timer* next = nullptr;
    for (Timer& timer : timers) {
        if (timer.due > now) continue;
        // The longest overdue timer goes first; among equals, the one armed earliest.
        if (!next || timer.due < next->due || (timer.due == next->due && timer.order < next->order)) next = &timer;
    }
    if (!next) return false;
    *msg = MSG{};
    msg->hwnd = next->hwnd;
    msg->message = WM_TIMER;
    msg->wParam = next->id;
    msg->lParam = reinterpret_cast<LPARAM>(next->proc);
    msg->time = static_cast<DWORD>(now);
    msg->pt = CursorPosition();
    // Re-armed from the due time so that a period does not drift; a timer
    // that fell more than a period behind fires once, as WM_TIMER does.
    next->due += next->period;
    // With a period of 100 and a due time of 1000, a call at 1030 sets 1100. A call at 1250 also
    // gets 1100 first, which has passed, so the timer is set to 1350.
    if (next->due <= now) next->due = now + next->period;
    return true;
}

}  // namespace ov::user

using namespace ov;
using namespace ov::user;

extern "C" {

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !IsWindow(hwnd)) return 0;
    TimerTable& table = Timers();
    // An id that names no existing thread timer is ignored, so the caller must keep the returned
    // one for KillTimer.
    if (!hwnd && (id == 0 || Find(nullptr, id) == table.timers.end())) {
        // A thread timer gets an id of its own unless it names one of them.
        do {
            id = table.nextThreadId++;
        } while (Find(nullptr, id) != table.timers.end());
    }
    // An `elapse` of 0 becomes 10 milliseconds.
    UINT period = std::clamp(elapse, kMinimumPeriod, kMaximumPeriod);
    uint64_t due = Now() + period;
    auto existing = Find(hwnd, id);
    if (existing != table.timers.end()) {
        existing->period = period;
        existing->due = due;
        existing->proc = proc;
        // Re-arming puts the timer behind others that are due at the same time.
        existing->order = table.nextOrder++;
    } else {
        table.timers.push_back(Timer{hwnd, id, period, due, proc, table.nextOrder++});
    }
    // Zero would mean failure, so a window timer with id 0 reports 1, yet it is stored, delivered
    // and killed under id 0.
    return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = Timers().timers;
    auto found = Find(hwnd, id);
    if (found == timers.end()) return FALSE;
    timers.erase(found);
    return TRUE;
}

}  // extern "C"
