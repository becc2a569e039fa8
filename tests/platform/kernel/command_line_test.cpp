#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/command_line.h"

namespace {

struct JoinCase {
    std::vector<const char*> arguments;  // without the program name
    const char* line;
};

TEST(CommandLine, JoinsArgumentsQuotingEmptyOnesAndThoseWithBlanks) {
    const JoinCase cases[] = {
        {{}, ""},
        {{"-R"}, "-R"},
        {{"-R", "my picture.jps", "30"}, "-R \"my picture.jps\" 30"},
        {{"a.jps", "5"}, "a.jps 5"},
        {{""}, "\"\""},
        {{"-R", ""}, "-R \"\""},
        {{"tab\there"}, "\"tab\there\""},
        {{" lead"}, "\" lead\""},
        {{"-Ra.jps"}, "-Ra.jps"},
        // Quotes inside an argument are passed on as they are.
        {{"say\"so"}, "say\"so"},
    };
    for (const JoinCase& c : cases) {
        std::vector<const char*> argv{"oculview"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(ov::JoinArguments(int(argv.size()), argv.data()), c.line) << c.line;
    }
}

TEST(CommandLine, StartupSkipsControlCharactersAndBlanksOnly) {
    EXPECT_STREQ(ov::SkipLeadingBlanks(""), "");
    EXPECT_STREQ(ov::SkipLeadingBlanks("   \t"), "");
    EXPECT_STREQ(ov::SkipLeadingBlanks("\x01\n\x1f -R"), "-R");
    // 33 ('!') and bytes above 127 are text.
    EXPECT_STREQ(ov::SkipLeadingBlanks("!a"), "!a");
    EXPECT_STREQ(ov::SkipLeadingBlanks("\xC3\xA9.jps"), "\xC3\xA9.jps");
    // Trailing blanks stay: only the front is skipped.
    EXPECT_STREQ(ov::SkipLeadingBlanks(" a.jps "), "a.jps ");
}

}  // namespace
