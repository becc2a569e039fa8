/*
 * Drives ov::RunInBands, which cuts a number of items into half-open ranges and runs a callback on
 * them across threads. The callbacks note what they did in atomics or under a mutex, and the
 * assertions read those notes once the call has returned, so the tests depend on it waiting for
 * its bands. They check the split itself, reuse of the same workers, band numbers, simultaneous
 * and nested calls, and use in a forked child.
 */
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/worker_pool.h"
#include "support/c_heap.h"

namespace {

TEST(RunInBands, CoversEveryItemOnceInBandsOfTheLeastSize) {
    struct Case {
        int count, leastPerBand;
    } cases[] = {{0, 128},   {1, 128},    {127, 128}, {128, 128}, {255, 128},
                 {256, 128}, {1080, 128}, {1081, 1},  {7, 0},     {5, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items, bands of " + std::to_string(c.leastPerBand));
        // The array has at least one counter, so that 0 items need no special case, and the
        // trailing () starts the counters at 0.
        std::unique_ptr<std::atomic<int>[]> visits(new std::atomic<int>[size_t(c.count > 0 ? c.count : 1)]());
        std::mutex mutex;
        std::set<std::thread::id> threads;
        // No band can be longer than the whole count, so this is a sound start for a minimum.
        int bands = 0, shortest = c.count;
        ov::RunInBands(c.count, c.leastPerBand, [&](int first, int end) {
            for (int y = first; y < end; ++y) ++visits[size_t(y)];
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            ++bands;
            shortest = std::min(shortest, end - first);
        });
        for (int y = 0; y < c.count; ++y) ASSERT_EQ(visits[size_t(y)].load(), 1) << "item " << y;
        EXPECT_EQ(bands, c.count > 0 ? int(threads.size()) : 0) << "one band a thread";
        // A single band may be shorter than the least size: 127 items with a least of 128 make one
        // band of 127. 255 items must also stay whole, as two bands of 128 need 256.
        if (bands > 1) {
            EXPECT_GE(shortest, c.leastPerBand);
        }
        // Work enough for several bands is shared out where there are cores.
        if (c.leastPerBand > 0 && c.count >= 2 * c.leastPerBand && std::thread::hardware_concurrency() > 1) {
            EXPECT_GT(bands, 1);
        }
    }
}

TEST(RunInBands, TheSameFewWorkersServeEveryCallAndTakeNothingFromTheCHeap) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: every band runs on the caller";
    const int arenas = ovtest::CHeapArenas();
    // Noted without a block of the heap's, as the bands' work must be.
    constexpr int kCalls = 50, kMostBands = 64;
    std::unique_ptr<std::atomic<long>[]> ran(new std::atomic<long>[kCalls * kMostBands]());
    std::atomic<int> bands{0};
    for (int call = 0; call < kCalls; ++call) {
        ov::RunInBands(1080, 128, [&](int, int) {
            const int band = bands++;
            // The shared counter gives each band its own slot of the 3200; a surplus band is
            // counted but not written past the end.
            if (band < kCalls * kMostBands) ran[size_t(band)] = long(syscall(SYS_gettid));
        });
    }
    // Reading just the filled slots keeps the zeros of the unused ones from counting as a thread.
    std::set<long> threads(ran.get(), ran.get() + std::min(bands.load(), kCalls * kMostBands));
    EXPECT_GT(threads.size(), 1u);
    EXPECT_LE(threads.size(), 4u) << "threads that ran bands over 50 calls";
    // The caller runs bands too without being a pool worker, hence the one less.
    EXPECT_EQ(ov::PoolWorkers(), int(threads.size()) - 1);
    // A thread that takes or gives back a block of the C heap gets an arena
    // of its own, 64 MiB of address space that a capped process cannot spare.
    if (arenas > 0) {
        EXPECT_EQ(ovtest::CHeapArenas(), arenas);
    }
}

TEST(RunInBands, EachBandOfACallHasANumberOfItsOwn) {
    for (int count : {1, 100, 1080, 100000}) {
        std::atomic<int> taken[ov::kMostBands] = {};
        std::atomic<int> covered{0}, outside{0};
        ov::RunInBands(count, 100, [&](int band, int first, int end) {
            if (band < 0 || band >= ov::kMostBands)
                ++outside;
            else
                ++taken[band];
            covered += end - first;
        });
        EXPECT_EQ(outside.load(), 0) << count;
        EXPECT_EQ(covered.load(), count);
        for (const auto& times : taken) EXPECT_LE(times.load(), 1) << count << " items: a number given twice";
    }
}

TEST(RunInBands, BandsOfTwoCallersAtOnceAreEachDoneOnce) {
    // A picture converted on one thread while another searches a folder; a
    // band that asks for bands of its own does them itself.
    std::atomic<long> items{0}, innerItems{0}, outerBands{0};
    auto caller = [&] {
        for (int i = 0; i < 200; ++i)
            ov::RunInBands(1000, 100, [&](int first, int end) {
                for (int y = first; y < end; ++y) items += y;
                ++outerBands;
                ov::RunInBands(400, 100, [&](int a, int b) { innerItems += b - a; });
            });
    };
    std::thread other(caller);
    caller();
    other.join();
    // Each call adds 0 to 999, which is 499500; 200 calls from each of two callers make 199800000.
    EXPECT_EQ(items.load(), 2L * 200 * (999L * 1000 / 2));
    // The number of outer bands may vary, but each one's inner call covers exactly 400 items.
    EXPECT_EQ(innerItems.load(), 400 * outerBands.load());
}

TEST(RunInBands, AChildMadeByForkHasWorkersOfItsOwn) {
    // The parent's workers are running; the child has none of their threads.
    ov::RunInBands(1000, 100, [](int, int) {});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> covered{0};
        std::atomic<int> bands{0};
        ov::RunInBands(1000, 100, [&](int first, int end) {
            covered += end - first;
            ++bands;
        });
        // The child answers by exit status, since a failed expectation in its copy of the process
        // would not reach the parent.
        _exit(covered == 1000 && (std::thread::hardware_concurrency() < 2 || bands > 1) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
