#include <gtest/gtest.h>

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
    } cases[] = {{0, 128}, {1, 128}, {127, 128}, {128, 128}, {255, 128}, {256, 128},
                 {1080, 128}, {1081, 1}, {7, 0}, {5, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, bands of " + std::to_string(c.rowsPerBand));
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
            EXPECT_GE(shortest, c.rowsPerBand);
        }
        // Work enough for several bands is shared out where there are cores.
        if (c.rowsPerBand > 0 && c.rows >= 2 * c.rowsPerBand && std::thread::hardware_concurrency() > 1) {
            EXPECT_GT(bands, 1);
        }
    }
}

}  // namespace
