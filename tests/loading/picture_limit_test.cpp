#include <gtest/gtest.h>

#include "loading/picture_limit.h"

namespace {

// A 16384-pixel row is 49152 bytes: 21845 rows and the header stay within
// 1 GiB, one row more does not.
TEST(PictureLimit, RefusesExactlyThePicturesWhoseDibWouldPassOneGibibyte) {
    const struct {
        unsigned long width, height;
        int exceeds;
    } cases[] = {
        {16384, 21845, 0},       {16384, 21846, 1}, {1, 1, 0}, {0, 0, 0},
        {65500, 65500, 1},       {1, 1UL << 29, 1},  // rows padded to 4 bytes: 2 GiB
        {~0UL, ~0UL, 1},                             // no wrap-around to a small size
        {(1UL << 62) + 1, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureExceedsLimit(c.width, c.height) != 0, c.exceeds != 0) << c.width << " x " << c.height;
}

}  // namespace
