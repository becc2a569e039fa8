// Every variant of the colour swap against the plain loop, on widths around
// the shuffle's step and on the uneven widths pictures have.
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

int Plain(BYTE* target, const BYTE* source, DWORD width) {
    SwapRgbRowPlain(target, source, width);
    return 1;
}

int Dispatched(BYTE* target, const BYTE* source, DWORD width) {
    SwapRgbRow(target, source, width);
    return 1;
}

TEST(SwapRgbRowTest, EveryVariantMatchesTheByteLoopWithoutStrayAccess) {
    struct Variant {
        const char* name;
        int (*swap)(BYTE*, const BYTE*, DWORD);
    } variants[] = {
        {"plain", Plain},
        {"ssse3", SwapRgbRowSsse3},
        {"avx512", SwapRgbRowAvx512},
        {"dispatched", Dispatched},
    };
    const DWORD widths[] = {1,  2,  7,  8,  9,  10, 11, 12, 15, 16, 17,  18,  19,  31,
                            32, 33, 47, 48, 49, 63, 64, 65, 79, 80, 127, 128, 129, 641};
    for (const Variant& v : variants) {
        for (DWORD width : widths) {
            // Exactly as long as the pixels, so that the sanitizers see any
            // read or write past the row.
            std::vector<BYTE> source(3 * size_t(width));
            for (size_t i = 0; i < source.size(); ++i) source[i] = BYTE(i * 7 + i / 3);
            std::vector<BYTE> target(source.size(), 0xEE);
            if (!v.swap(target.data(), source.data(), width)) {
                EXPECT_EQ(target, std::vector<BYTE>(source.size(), 0xEE)) << v.name << " not run but wrote";
                break;
            }
            EXPECT_EQ(target, Expected(source)) << v.name << " width " << width;
        }
    }
}

}  // namespace
