/*
 * Checks the ANSI string helpers: the order lstrcmpiA gives, the length of a string, and copying
 * within a limit. Null input and very small limits are covered too.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, since only its sign is compared with the table.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(Strings, LstrcmpiFoldsOnlyAsciiLettersAndComparesUnsignedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"A.bmp", "a.BMP", 0},
        {"A.bmp", "b.JPS", -1},
        {"c.jps", "b.JPS", 1},
        {"abc", "abcd", -1},  // a prefix sorts first
        {"", "", 0},
        {"_x", "a", -1},               // '_' (95) before the folded letters (97...)
        {"_x", "1", 1},                // and after digits
        {"_x", "A", -1},               // upper-case compares as lower-case
        {"\xC3\xA9", "z", 1},          // high bytes are above every ASCII byte
        {"\xC3\x89", "\xC3\xA9", -1},  // no folding outside A to Z
        {"[", "{", -1},
    };
    // Each pair is compared both ways round, so the order must also be antisymmetric.
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(lstrcmpiA(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(lstrcmpiA(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
    }
    EXPECT_EQ(lstrcmpiA(nullptr, ""), 0);
}

TEST(Strings, LengthAndBoundedCopy) {
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenA("hello"), 5);

    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    // The limit counts the terminator: 4 allows three characters and a zero at index 3, leaving
    // index 4 alone.
    EXPECT_EQ(lstrcpynA(buffer, "abcdefgh", 4), buffer);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'X');
    EXPECT_STREQ(lstrcpynA(buffer, "ab", 8), "ab");
    std::memset(buffer, 'X', sizeof buffer);
    // A limit of 0 writes nothing, while 1 writes just the terminator.
    lstrcpynA(buffer, "abc", 0);
    EXPECT_EQ(buffer[0], 'X');
    lstrcpynA(buffer, "abc", 1);
    EXPECT_EQ(buffer[0], '\0');
}

}  // namespace
