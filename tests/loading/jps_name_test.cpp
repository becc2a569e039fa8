/*
 * Runs a table of names through IsJpsName: letter case is ignored, a name without a dot counts as
 * a whole ("jps" passes, "xjps" fails), and null gives 0.
 */
#include <gtest/gtest.h>

#include "loading/picture.h"

namespace {

TEST(IsJpsNameTest, TellsJpsNamesByTheirLastExtension) {
    struct Case {
        const char* name;
        int jps;
    } cases[] = {
        {"x.jps", 1}, {"X.JPS", 1},      {"a.b.Jps", 1}, {"jps", 1},    {".jps", 1},
        {"x.bmp", 0}, {"x.jpg", 0},      {"x.jpsx", 0},  {"x.jps.", 0}, {"x.jps.bmp", 0},
        {"xjps", 0},  {"dir.jps\\a", 0}, {"", 0},        {".", 0},      {"c:\\p\\b.JpS", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(IsJpsName(c.name), c.jps) << c.name;
    EXPECT_EQ(IsJpsName(nullptr), 0);
}

}  // namespace
