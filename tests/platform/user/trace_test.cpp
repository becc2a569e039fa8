// The JSON-lines trace and its last line, the exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/trace/trace.h"
#include "support/scenario.h"
#include "support/temp_dir.h"
#include "test_device.h"

namespace usertest {
namespace {

struct EscapeCase {
    std::string in;
    std::string out;
};

TEST(JsonEscapeTest, KeepsTheTextReadableAndTheLineValid) {
    const EscapeCase cases[] = {
        {"plain", "plain"},
        {"a \"b\" c", "a \\\"b\\\" c"},
        {"C:\\Pics\\a.jps", "C:\\\\Pics\\\\a.jps"},
        {"line\nbreak\ttab\r", "line\\nbreak\\ttab\\r"},
        {std::string("nul\0x", 5), "nul\\u0000x"},
        {"\x01\x1f\x7f", "\\u0001\\u001f\\u007f"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac"},  // UTF-8 stays
        // Bytes that are not UTF-8 as lone surrogates U+DC80 to U+DCFF: no
        // name of them reads like a name of real characters.
        {"caf\xe9", "caf\\udce9"},  // a Latin-1 byte
        {"\xc3", "\\udcc3"},        // a sequence cut short
        {"\xc3\xbf", "\xc3\xbf"},   // U+00FF itself, unlike "\xff"
        {"\xff", "\\udcff"},
        {"\xc0\xaf", "\\udcc0\\udcaf"},             // an overlong '/'
        {"\xed\xa0\x80", "\\udced\\udca0\\udc80"},  // an encoded surrogate
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(ov::JsonEscape(c.in), c.out) << c.in;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ovtest::ReadFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TraceTest, WritesOneObjectALineWithClockAndEventFirst) {
    ovtest::TempDir dir;
    TestDevice device;
    device.now_ = 1234;
    ov::SetDeviceForTesting(&device);
    setenv("OCULVIEW_TRACE", dir.file("t.jsonl").c_str(), 1);
    ov::ReopenTrace();
    ov::TraceEvent("dialog").Str("module", "a\"b").Int("id", -5).StrArray("texts", {"OK", "", "x\\y"});
    { ov::TraceEvent empty("beep"); }
    // Flushed at once: the file is complete while the trace is still open.
    std::vector<std::string> lines = Lines(dir.file("t.jsonl"));
    unsetenv("OCULVIEW_TRACE");
    ov::ReopenTrace();
    ov::SetDeviceForTesting(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "{\"t\":1234,\"event\":\"dialog\",\"module\":\"a\\\"b\",\"id\":-5,\"texts\":[\"OK\",\"\",\"x\\\\y\"]}");
    EXPECT_EQ(lines[1], "{\"t\":1234,\"event\":\"beep\"}");
    ovtest::TraceLine parsed;
    ASSERT_TRUE(ovtest::ParseTraceLine(lines[0], &parsed));
    EXPECT_EQ(parsed.arrays["texts"].size(), 3u);
}

TEST(TraceTest, WithoutTheVariableNothingIsWritten) {
    ovtest::TempDir dir;
    unsetenv("OCULVIEW_TRACE");
    ov::ReopenTrace();
    ov::TraceEvent("beep");
    EXPECT_FALSE(ovtest::FileExists(dir.file("t.jsonl")));
}

// Registered before the exit trace, so it runs after it, as a static
// destructor of the program would.
void LateEvent() { ov::TraceEvent("too-late"); }

// The status a child process leaves in the trace when it ends through
// `end`, the exit trace installed first.
std::vector<std::string> ExitOf(const std::string& path, void (*end)()) {
    pid_t child = fork();
    if (child == 0) {
        setenv("OCULVIEW_TRACE", path.c_str(), 1);
        ov::ReopenTrace();
        atexit(LateEvent);
        ov::InstallExitTrace();
        ov::TraceEvent("beep");
        end();
        _exit(99);  // not reached
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return Lines(path);
}

struct ExitCase {
    const char* name;
    void (*end)();
    int code;
};

void ExitFromDeepInside() { exit(7); }
void ReturnZeroThroughExit() { exit(0); }
void ExitThree() { std::exit(3); }

TEST(ExitTraceTest, TheExitStatusIsTheLastLine) {
    const ExitCase cases[] = {
        {"exit(7)", ExitFromDeepInside, 7}, {"exit(0)", ReturnZeroThroughExit, 0}, {"std::exit(3)", ExitThree, 3}};
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ovtest::TempDir dir;
        std::vector<std::string> lines = ExitOf(dir.file("t.jsonl"), c.end);
        ASSERT_EQ(lines.size(), 2u);
        ovtest::TraceLine first, last;
        ASSERT_TRUE(ovtest::ParseTraceLine(lines[0], &first));
        ASSERT_TRUE(ovtest::ParseTraceLine(lines[1], &last));
        EXPECT_EQ(first.event, "beep");
        EXPECT_EQ(last.event, "exit");
        EXPECT_EQ(last.num("code"), c.code);
    }
}

// A debug text or trace line that cannot be written makes the process end
// with status 2 instead of its own, and the trace says so where it can.
TEST(ExitTraceTest, AFailedWriteOfATestOutputMakesTheStatusTwo) {
    const struct {
        const char* trace;
        const char* debugOutput;
    } cases[] = {{"/dev/full", nullptr}, {nullptr, "/dev/full"}};
    for (const auto& c : cases) {
        ovtest::TempDir dir;
        const std::string tracePath = c.trace ? c.trace : dir.file("t.jsonl");
        pid_t child = fork();
        if (child == 0) {
            if (!freopen("/dev/null", "w", stderr)) _exit(98);  // the report is not this test's concern
            setenv("OCULVIEW_TRACE", tracePath.c_str(), 1);
            if (c.debugOutput) setenv("OCULVIEW_DEBUG_OUTPUT", c.debugOutput, 1);
            ov::ReopenTrace();
            ov::InstallExitTrace();
            ov::TraceEvent("beep");
            OutputDebugStringA("BlitCurPic\n");
            exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << tracePath;
        if (!c.trace) {
            std::vector<std::string> lines = Lines(tracePath);
            ASSERT_EQ(lines.size(), 2u);
            ovtest::TraceLine last;
            ASSERT_TRUE(ovtest::ParseTraceLine(lines[1], &last));
            EXPECT_EQ(last.event, "exit");
            EXPECT_EQ(last.num("code"), 2);
        }
    }
}

}  // namespace
}  // namespace usertest
