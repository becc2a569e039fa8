// Every variant of the colour swap against the byte loop, on widths around
// the shuffle's step and on the uneven widths pictures have. A variant the
// processor cannot run is a skipped test, never a passed one.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "loading/rgb_swap.h"

namespace {

std::vector<BYTE> Expected(const std::vector<BYTE>& source) {
    std::vector<BYTE> out(source.size());
    for (size_t i = 0; i + 3 <= source.size(); i += 3) {
        out[i] = source[i + 2];
        out[i + 1] = source[i + 1];
        out[i + 2] = source[i];
    }
    return out;
}

void ExpectMatchesTheByteLoop(const char* name, int (*swap)(BYTE*, const BYTE*, DWORD)) {
    const DWORD widths[] = {1,  2,  7,  8,  9,  10, 11, 12, 15, 16, 17,  18,  19,  31,
                            32, 33, 47, 48, 49, 63, 64, 65, 79, 80, 127, 128, 129, 641};
    for (DWORD width : widths) {
        // Exactly as long as the pixels, so that the sanitizers see any
        // read or write past the row.
        std::vector<BYTE> source(3 * size_t(width));
        for (size_t i = 0; i < source.size(); ++i) source[i] = BYTE(i * 7 + i / 3);
        std::vector<BYTE> target(source.size(), 0xEE);
        ASSERT_EQ(swap(target.data(), source.data(), width), 1) << name << " did not run";
        EXPECT_EQ(target, Expected(source)) << name << " width " << width;
    }
}

TEST(SwapRgbRowTest, ThePlainAndTheChosenSwapMatchTheByteLoop) {
    ExpectMatchesTheByteLoop("plain", [](BYTE* t, const BYTE* s, DWORD w) { return SwapRgbRowPlain(t, s, w), 1; });
    ExpectMatchesTheByteLoop("chosen", [](BYTE* t, const BYTE* s, DWORD w) { return SwapRgbRow(t, s, w), 1; });
}

TEST(SwapRgbRowTest, TheShuffleMatchesTheByteLoop) {
#if defined(__x86_64__) || defined(__i386__)
    if (!__builtin_cpu_supports("ssse3")) GTEST_SKIP() << "this processor has no SSSE3";
    ExpectMatchesTheByteLoop("ssse3", SwapRgbRowSsse3);
#else
    GTEST_SKIP() << "not an x86 processor";
#endif
}

}  // namespace
