/*
 * Checks the parser that turns script text into commands, each with its operation, arguments and
 * source line, and the lookup of key names. Parsing is all or nothing: a good script gives its
 * commands in order, while a bad line gives an error text, its line number and no commands. Blank
 * lines and comments produce no command but still count towards line numbers.
 */
#include "platform/device/headless/script.h"

#include <gtest/gtest.h>

#include "platform/win32.h"

namespace ov::script {
namespace {

TEST(ScriptParser, ReadsEveryCommand) {
    ParseResult r = ParseScript(
        "# a comment\n"
        "\n"
        "key RETURN\n"
        "  key F12  \r\n"
        "key a\n"
        "click 6\n"
        "click IDCANCEL\n"
        "close\n"
        "mouse 10 -20\n"
        "wait 4000\n"
        "eyes out/eyes one.png\n"
        "screen /tmp/screen.png\n"
        "   # indented comment\n");
    ASSERT_TRUE(r.ok) << r.error;
    // Thirteen lines less two comments and one blank leave ten. The test must stop on a mismatch,
    // since the checks below index the list.
    ASSERT_EQ(r.commands.size(), 10u);
    EXPECT_EQ(r.commands[0].op, Op::Key);
    EXPECT_EQ(r.commands[0].vk, unsigned(VK_RETURN));
    // Line numbers start at 1, and the comment and the blank line before this command are counted.
    EXPECT_EQ(r.commands[0].line, 3);
    // The blanks around this command and the carriage return at its end are not part of the key's
    // name.
    EXPECT_EQ(r.commands[1].vk, unsigned(VK_F12));
    // A lower-case letter gives the same key code as its capital.
    EXPECT_EQ(r.commands[2].vk, unsigned('A'));
    EXPECT_EQ(r.commands[3].op, Op::Click);
    // click takes a plain number or the name of an ID constant; 6 is IDYES.
    EXPECT_EQ(r.commands[3].id, IDYES);
    EXPECT_EQ(r.commands[4].id, IDCANCEL);
    EXPECT_EQ(r.commands[5].op, Op::Close);
    EXPECT_EQ(r.commands[6].op, Op::Mouse);
    EXPECT_EQ(r.commands[6].x, 10);
    EXPECT_EQ(r.commands[6].y, -20);
    EXPECT_EQ(r.commands[7].op, Op::Wait);
    EXPECT_EQ(r.commands[7].ms, 4000u);
    EXPECT_EQ(r.commands[8].op, Op::Eyes);
    EXPECT_EQ(r.commands[8].path, "out/eyes one.png");  // blanks belong to the path
    EXPECT_EQ(r.commands[9].op, Op::Screen);
    EXPECT_EQ(r.commands[9].path, "/tmp/screen.png");
    EXPECT_EQ(r.commands[9].line, 12);
}

TEST(ScriptParser, EmptyAndCommentOnlyScriptsHaveNoCommands) {
    // The last script also shows that a comment needs no blank after its #, so #key A presses
    // nothing.
    for (const char* text : {"", "\n\n", "# nothing\n   \n#key A\n"}) {
        ParseResult r = ParseScript(text);
        EXPECT_TRUE(r.ok) << text;
        EXPECT_TRUE(r.commands.empty()) << text;
    }
}

TEST(ScriptParser, KeyNames) {
    const struct {
        const char* name;
        unsigned vk;
    } cases[] = {
        {"RETURN", VK_RETURN},
        {"ESCAPE", VK_ESCAPE},
        {"F1", VK_F1},
        {"F12", VK_F12},
        {"PRIOR", VK_PRIOR},
        {"NEXT", VK_NEXT},
        {"HOME", VK_HOME},
        {"END", VK_END},
        {"DELETE", VK_DELETE},
        {"TAB", VK_TAB},
        {"SPACE", VK_SPACE},
        {"LEFT", VK_LEFT},
        {"RIGHT", VK_RIGHT},
        {"UP", VK_UP},
        {"DOWN", VK_DOWN},
        {"A", 'A'},
        {"Z", 'Z'},
        {"y", 'Y'},
        {"0", '0'},
        {"9", '9'},
    };
    for (const auto& c : cases) {
        // No expected code is 0, so a lookup that succeeds without storing a code is caught.
        unsigned vk = 0;
        EXPECT_TRUE(KeyFromName(c.name, &vk)) << c.name;
        EXPECT_EQ(vk, c.vk) << c.name;
    }
    // Names longer than one letter are case-sensitive, so return is refused although y is accepted
    // above. F01 shows that a leading zero is not tolerated.
    for (const char* bad : {"", "VK_RETURN", "F0", "F13", "F01", "ENTER", "AB", "-", "return"}) {
        unsigned vk = 0;
        EXPECT_FALSE(KeyFromName(bad, &vk)) << bad;
    }
}

TEST(ScriptParser, ABadLineFailsTheWholeScriptAndNamesTheLine) {
    const struct {
        const char* text;
        int line;
        // A piece of text that the error must contain, so the message points at the faulty word or
        // command.
        const char* mentions;
    } cases[] = {
        {"key A\n\npress A\nkey B\n", 3, "press"},
        {"wait 100\nkey ENTER\n", 2, "ENTER"},
        {"key\n", 1, "key"},
        {"key A B\n", 1, "key"},
        {"click\n", 1, "click"},
        {"click yes\n", 1, "yes"},
        {"click 70000\n", 1, "70000"},
        {"close now\n", 1, "close"},
        {"mouse 1\n", 1, "mouse"},
        {"mouse 1 2 3\n", 1, "mouse"},
        {"mouse x 2\n", 1, "mouse"},
        {"wait\n", 1, "wait"},
        {"wait -5\n", 1, "-5"},
        {"wait 1.5\n", 1, "1.5"},
        {"wait 99999999999999999999999\n", 1, "wait"},
        {"eyes\n", 1, "eyes"},
        {"screen   \n", 1, "screen"},
        {"# ok\nKEY A\n", 2, "KEY"},
        {"key A # trailing comment\n", 1, "key"},
    };
    for (const auto& c : cases) {
        ParseResult r = ParseScript(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.errorLine, c.line) << c.text;
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.text << " -> " << r.error;
        EXPECT_TRUE(r.commands.empty()) << c.text;
    }
}

TEST(ScriptParser, ArbitraryBytesNeverCrash) {
    std::string text;
    // 131 is odd, so the sequence runs through all 256 byte values before repeating, 16 times in
    // 4096 steps. Being computed, it is the same in every run, so a failure can be repeated.
    for (int i = 0; i < 4096; ++i) text.push_back(char((i * 131 + 7) & 0xFF));
    ParseResult r = ParseScript(text);
    EXPECT_FALSE(r.ok);
    EXPECT_GE(r.errorLine, 1);
    // The length is given because the constructor would otherwise stop at the zero byte and leave
    // a valid key A. The 13 characters include that zero and both line ends.
    std::string nul("key A\0\nclose\n", 13);
    EXPECT_FALSE(ParseScript(nul).ok);
}

}  // namespace
}  // namespace ov::script
