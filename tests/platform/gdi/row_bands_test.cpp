/*
 * Checks that splitting rows into bands hands out each row exactly once, whether the call is
 * plain, repeated or nested, and that the work lands on a small set of threads kept between calls.
 * Bands run at the same time, so what the callbacks share is either atomic or held under a mutex.
 * The results are read only after the call returns, which relies on the call waiting for its last
 * band.
 */
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/row_bands.h"

namespace {

TEST(ForEachRowBand, CoversEveryRowOnceInBandsOfTheLeastSize) {
    struct Case {
        int rows, rowsPerBand;
    } cases[] = {{0, 128},   {1, 128},    {127, 128}, {128, 128}, {255, 128},
                 {256, 128}, {1080, 128}, {1081, 1},  {7, 0},     {5, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, bands of " + std::to_string(c.rowsPerBand));
        // The trailing parentheses set the counters to zero. They are atomic so that a row handed
        // to two bands would still be counted as 2.
        std::unique_ptr<std::atomic<int>[]> visits(new std::atomic<int>[size_t(c.rows > 0 ? c.rows : 1)]());
        std::mutex mutex;
        std::set<std::thread::id> threads;
        int bands = 0, shortest = c.rows;
        ov::ForEachRowBand(c.rows, c.rowsPerBand, [&](int first, int end) {
            for (int y = first; y < end; ++y) ++visits[size_t(y)];
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            ++bands;
            shortest = std::min(shortest, end - first);
        });
        for (int y = 0; y < c.rows; ++y) ASSERT_EQ(visits[size_t(y)].load(), 1) << "row " << y;
        EXPECT_EQ(bands, c.rows > 0 ? int(threads.size()) : 0) << "one band a thread";
        if (bands > 1) {
            // A lone band may be shorter, but a split may not make one: 255 rows at 128 stay
            // whole, since two bands need 256.
            EXPECT_GE(shortest, c.rowsPerBand);
        }
        // Work enough for several bands is shared out where there are cores.
        if (c.rowsPerBand > 0 && c.rows >= 2 * c.rowsPerBand && std::thread::hardware_concurrency() > 1) {
            EXPECT_GT(bands, 1);
        }
    }
}

TEST(ForEachRowBand, TheSameFewHelpersServeEveryCall) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: every band runs on the caller";
    std::mutex mutex;
    std::set<long> threads;
    for (int frame = 0; frame < 50; ++frame) {
        ov::ForEachRowBand(1080, 128, [&](int, int) {
            std::lock_guard<std::mutex> lock(mutex);
            // The kernel's thread number is used because a std::thread::id may be given again once
            // its thread has ended, which could hide threads started afresh for each call.
            threads.insert(long(syscall(SYS_gettid)));
        });
    }
    EXPECT_GT(threads.size(), 1u);
    EXPECT_LE(threads.size(), 4u) << "threads that ran bands over 50 calls";
    // The caller runs bands too, so it is taken off the count.
    EXPECT_EQ(ov::RowBandHelpers(), int(threads.size()) - 1);
}

TEST(ForEachRowBand, BandsOfTwoCallersAtOnceAreEachDoneOnce) {
    // A frame composed on one thread while a picture is converted on
    // another; a band that asks for bands of its own does them itself.
    std::atomic<long> rows{0}, innerRows{0}, outerBands{0};
    auto caller = [&] {
        for (int i = 0; i < 200; ++i)
            ov::ForEachRowBand(1000, 100, [&](int first, int end) {
                for (int y = first; y < end; ++y) rows += y;
                ++outerBands;
                ov::ForEachRowBand(400, 100, [&](int a, int b) { innerRows += b - a; });
            });
    };
    std::thread other(caller);
    caller();
    other.join();
    // Rows 0 to 999 add up to 499500; 200 rounds by two callers make 199800000.
    EXPECT_EQ(rows.load(), 2L * 200 * (999L * 1000 / 2));
    EXPECT_EQ(innerRows.load(), 400 * outerBands.load());
}

}  // namespace
