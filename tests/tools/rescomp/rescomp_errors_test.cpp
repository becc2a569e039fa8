// Script errors: the rescomp program names the file, the line and the token,
// exits with a non-zero status and leaves no output behind.
#include <sys/wait.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "script_model.h"
#include "support/paths.h"
#include "support/temp_dir.h"

namespace {

// The status stays negative when the shell did not end by a normal exit.
struct RunOutput {
    int status = -1;
    std::string errors;
};

// Runs the tool through the shell. The arguments go in as they are, so callers put single quotes
// around paths themselves, and error output is sent to a file that is read back afterwards.
RunOutput RunRescomp(const std::string& args, const std::string& errorFile) {
    std::string command = "'" + ovtest::RescompBinary() + "' " + args + " 2>'" + errorFile + "'";
    int raw = std::system(command.c_str());
    RunOutput r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.errors = ovtest::FileExists(errorFile) ? ovtest::ReadFile(errorFile) : std::string();
    return r;
}

// One faulty script and the report it must cause. The name becomes part of the test's name, so it
// must be unique and made of letters and digits; lines count from 1, and the token is given
// without the quotes the message puts around it.
struct ErrorCase {
    const char* name;
    const char* script;
    int line;
    const char* token;
    const char* message;
};

const ErrorCase kCases[] = {
    {"UnknownType", "1 DIALOGUE 0, 0, 10, 10\n", 1, "DIALOGUE", "unknown resource type"},
    {"UndefinedStyle", "\n\n1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n", 4, "WS_NOSUCH",
     "undefined symbol"},
    {"UnknownControl", "1 DIALOG 0,0,1,1\nBEGIN\n  BUTTONX \"a\", 1, 0, 0, 1, 1\nEND\n", 3, "BUTTONX",
     "unknown control"},
    {"MissingComma", "1 DIALOG 0,0,1,1\nBEGIN\n  LTEXT \"a\" 1, 0, 0, 1, 1\nEND\n", 3, "1", "expected ','"},
    {"UnclosedString", "1 DIALOG 0,0,1,1\nCAPTION \"open\nBEGIN\nEND\n", 2, "\"open", "string not closed"},
    {"MissingEnd", "1 DIALOG 0,0,1,1\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1, 1\n", 3, "end of file", "expected END"},
    {"MissingBitmap", "LOGO BITMAP \"nowhere.bmp\"\n", 1, "\"nowhere.bmp\"", "cannot open file"},
    {"NotABitmap", "LOGO BITMAP \"script.rc\"\n", 1, "\"script.rc\"", "not a BMP file"},
    {"MissingInclude", "#include \"absent.h\"\n", 1, "absent.h", "cannot open include file"},
    {"Duplicate", "LOGO BITMAP \"pic.bmp\"\nlogo BITMAP \"pic.bmp\"\n", 2, "logo", "duplicate resource"},
    {"OversizedCoordinate", "1 DIALOG 0, 0, 40000, 10\nBEGIN\nEND\n", 1, "40000", "does not fit 16 bits"},
    {"WideIdInClassicDialog", "1 DIALOG 0,0,1,1\nBEGIN\n  PUSHBUTTON \"a\", 70000, 0, 0, 1, 1\nEND\n", 3, "70000",
     "control id does not fit 16 bits"},
    {"BadEscape", "1 DIALOG 0,0,1,1\nCAPTION \"a\\qb\"\nBEGIN\nEND\n", 2, "\\q", "unknown escape"},
    {"VersionJunk", "1 VERSIONINFO\nFILEVERSION 1,0\nBEGIN\n  NOISE\nEND\n", 4, "NOISE", "expected BLOCK or VALUE"},
};

// Holds no state; it only ties the table's rows to the test below.
class ScriptError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptError, NamesFileLineAndTokenAndFails) {
    const ErrorCase& c = GetParam();
    ovtest::TempDir dir;
    std::string script = dir.file("script.rc");
    ovtest::WriteFile(script, c.script);
    // A minimal picture: the 14-byte file header and a 40-byte info header, zero but for the
    // signature and the info header's size. The Duplicate case needs it to be readable, or its
    // first line would fail before the second is reached.
    std::string bmp = "BM";
    bmp.resize(14 + 40, '\0');
    bmp[14] = 40;
    ovtest::WriteFile(dir.file("pic.bmp"), bmp);
    std::string output = dir.file("out.dll");
    RunOutput r = RunRescomp("--dll '" + script + "' -o '" + output + "'", dir.file("errors.txt"));
    EXPECT_NE(r.status, 0);
    std::string expected = script + ":" + std::to_string(c.line) + ": error: ";
    // A result of 0 means that the output starts with this text, so nothing may be printed before
    // the position.
    EXPECT_EQ(r.errors.rfind(expected, 0), 0u) << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(std::string("'") + c.token + "'"), std::string::npos) << r.errors;
    // A refused script must not leave a partial file that a later build step could take for a good
    // one.
    EXPECT_FALSE(ovtest::FileExists(output));
}

INSTANTIATE_TEST_SUITE_P(Rescomp, ScriptError, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An error inside an included header names the header and its own line.
TEST(ScriptErrorInInclude, NamesTheHeader) {
    ovtest::TempDir dir;
    ovtest::WriteFile(dir.file("ids.h"), "#define A 1\n#define B (\n#bogus\n");
    std::string script = dir.file("main.rc");
    ovtest::WriteFile(script, "#include \"ids.h\"\n");
    RunOutput r = RunRescomp("--section '" + script + "' -o '" + dir.file("out.rsrc") + "'", dir.file("e.txt"));
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.errors.rfind(dir.file("ids.h") + ":3: error: unsupported directive at '#bogus'", 0), 0u) << r.errors;
}

// Nesting and macro replacement are bounded: input far deeper than any real
// script is an error at its line, not a stack overflow or an exhausted
// memory; nesting well inside the bound still works.
TEST(ScriptErrorDepth, DeepNestingIsAnErrorAtItsLine) {
    // The file is the name the report must carry, which differs from the script's when the fault
    // lies in an include.
    struct DepthCase {
        std::string script;
        const char* file;
        int line;  // 0: compiles
        const char* message;
    };
    const std::string parens = std::string(10000, '(') + "1" + std::string(10000, ')');
    const std::string shallow = std::string(200, '(') + "1" + std::string(200, ')');
    // Each name stands for the one before it twice: 2^29 tokens.
    std::string doubling = "#define A0 1\n";
    for (int i = 1; i < 30; ++i)
        doubling +=
            "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + "\n";
    // Conditions and resource fields have separate messages, so both are tried with parentheses
    // and with long runs of unary operators. The last case puts 200 levels through both and must
    // compile.
    const DepthCase cases[] = {
        {doubling + "1 DIALOG A29, 0, 10, 10\nBEGIN\nEND\n", "deep.rc", 31,
         "macro replacement produces too many tokens"},
        {doubling + "#if A29\n#endif\n", "deep.rc", 31, "macro replacement produces too many tokens"},
        {"\n#if " + parens + "\n#endif\n", "deep.rc", 2, "#if expression nested too deeply"},
        {"#if " + std::string(100000, '-') + "1\n#endif\n", "deep.rc", 1, "#if expression nested too deeply"},
        {"#if !~" + std::string(5000, '-') + "(1)\n#endif\n", "deep.rc", 1, "#if expression nested too deeply"},
        {"\n\n1 DIALOG " + parens + ", 0, 10, 10\nBEGIN\nEND\n", "deep.rc", 3, "expression nested too deeply"},
        {"1 DIALOG 0, " + std::string(100000, '-') + "1, 10, 10\nBEGIN\nEND\n", "deep.rc", 1,
         "expression nested too deeply"},
        {"#include \"self.h\"\n", "self.h", 1, "#include nested too deeply"},
        {"#if " + shallow + "\n1 DIALOG " + shallow + ", 0, 10, 10\nBEGIN\nEND\n#endif\n", "", 0, ""},
    };
    for (const DepthCase& c : cases) {
        ovtest::TempDir dir;
        std::string script = dir.file("deep.rc");
        ovtest::WriteFile(script, c.script);
        // Written for each case, though only one includes it; that header includes itself without
        // end.
        ovtest::WriteFile(dir.file("self.h"), "#include \"self.h\"\n");
        std::string output = dir.file("out.dll");
        RunOutput r = RunRescomp("--dll '" + script + "' -o '" + output + "'", dir.file("errors.txt"));
        // Keeps failure messages short even if the tool quotes a very long piece of the script.
        std::string errors = r.errors.substr(0, 200);
        if (c.line == 0) {
            EXPECT_EQ(r.status, 0) << errors;
            EXPECT_TRUE(ovtest::FileExists(output));
            continue;
        }
        // Exactly 1, not just non-zero: a tool killed by a signal comes back from the shell as 128
        // plus the signal, so a stack overflow would fail here.
        EXPECT_EQ(r.status, 1) << c.message << ": " << errors;
        EXPECT_EQ(r.errors.rfind(dir.file(c.file) + ":" + std::to_string(c.line) + ": error: ", 0), 0u) << errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << errors;
        EXPECT_FALSE(ovtest::FileExists(output));
    }
}

TEST(RescompCommandLine, RefusesMissingArgumentsAndUnreadableScripts) {
    ovtest::TempDir dir;
    EXPECT_NE(RunRescomp("", dir.file("e.txt")).status, 0);
    EXPECT_NE(RunRescomp("--dll '" + dir.file("none.rc") + "' -o '" + dir.file("o") + "'", dir.file("e.txt")).status,
              0);
    // Has to come before the run below, which writes to the same name.
    EXPECT_FALSE(ovtest::FileExists(dir.file("o")));
    // An empty script is valid. Its success with the same form of command shows that the run above
    // failed because of the missing script.
    ovtest::WriteFile(dir.file("ok.rc"), "");
    EXPECT_EQ(RunRescomp("--dll '" + dir.file("ok.rc") + "' -o '" + dir.file("o") + "'", dir.file("e.txt")).status, 0);
    EXPECT_TRUE(ovtest::FileExists(dir.file("o")));
}

// The parser is a pure function: hostile text never crashes it, and what it
// refuses it refuses with a position.
TEST(ScriptParser, CutScriptsFailCleanly) {
    // Mixes a macro, a dialog and a version block, so that the cuts fall inside many kinds of
    // construct.
    const std::string script =
        "#define X 5\n1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP\nCAPTION \"c\"\nFONT 8, \"f\", 400, 0, 1\nBEGIN\n"
        "  CONTROL \"t\", X, \"Button\", BS_PUSHBUTTON, 1, 2, 3, 4\nEND\n1 VERSIONINFO FILEVERSION 1,2,3,4\n"
        "BEGIN\n BLOCK \"a\"\n BEGIN\n  VALUE \"k\", \"v\"\n END\nEND\n";
    rescomp::ParseOptions options;
    // Tries each prefix from the empty text to the whole. Some prefixes are valid scripts, so
    // success is accepted and only refusals are examined; fresh objects in each round keep an
    // earlier error from passing for a new one.
    for (size_t cut = 0; cut <= script.size(); ++cut) {
        std::vector<rescomp::Resource> resources;
        rescomp::Diagnostic error;
        if (!rescomp::ParseResourceScript(script.substr(0, cut), "cut.rc", options, &resources, &error)) {
            EXPECT_EQ(error.file, "cut.rc");
            EXPECT_GT(error.line, 0) << cut;
            EXPECT_FALSE(error.message.empty());
        }
    }
    std::vector<rescomp::Resource> resources;
    rescomp::Diagnostic error;
    // Without this the loop would also pass for a parser that refuses everything. It stops the
    // test on failure, since the count below would then mean nothing.
    ASSERT_TRUE(rescomp::ParseResourceScript(script, "full.rc", options, &resources, &error)) << error.Format();
    // The dialog and the version block; the macro definition adds no resource.
    EXPECT_EQ(resources.size(), 2u);
}

}  // namespace
