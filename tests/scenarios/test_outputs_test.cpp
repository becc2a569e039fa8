// The test interfaces' own files: a trace, debug output or capture that
// cannot be written is never lost without a word. The run says which
// variable and path failed and ends with status 2.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using ovtest::Image;
using ovtest::RunResult;
using ovtest::Scenario;

bool Mentions(const RunResult& r, const std::string& variable, const std::string& path) {
    return r.stdErr.find(variable) != std::string::npos && r.stdErr.find(path) != std::string::npos;
}

// Before any window: no picture is ever shown (the debug output would say
// BlitCurPic) and no window appears in the trace.
TEST(TestOutputs, AFileThatCannotBeOpenedEndsTheRunBeforeAnyWindow) {
    for (const char* variable : {"OCULVIEW_TRACE", "OCULVIEW_DEBUG_OUTPUT"}) {
        Scenario s;
        ovtest::WriteBmp24(s.path("a.bmp"), Image(64, 32, 0xFF0000));
        mkdir(s.work("folder").c_str(), 0755);
        for (const std::string& path : {s.work("missing/out.txt"), s.work("folder")}) {
            SCOPED_TRACE(std::string(variable) + "=" + path);
            s.env(variable, path).script("close\n");
            RunResult r = s.run();
            EXPECT_EQ(r.exitStatus, 2) << r.describe();
            EXPECT_TRUE(Mentions(r, variable, path)) << r.describe();
            EXPECT_EQ(r.debugOutput, "") << r.describe();
            EXPECT_EQ(r.first("window-created"), nullptr) << r.describe();
        }
    }
}

TEST(TestOutputs, AWriteThatFailsLaterEndsTheRunWithStatusTwo) {
    for (const char* variable : {"OCULVIEW_TRACE", "OCULVIEW_DEBUG_OUTPUT"}) {
        SCOPED_TRACE(variable);
        Scenario s;
        ovtest::WriteBmp24(s.path("a.bmp"), Image(64, 32, 0xFF0000));
        s.env(variable, "/dev/full").script("close\n");
        RunResult r = s.run();
        EXPECT_EQ(r.exitStatus, 2) << r.describe();
        EXPECT_TRUE(Mentions(r, variable, "/dev/full")) << r.describe();
    }
}

// The file system stops taking the trace part-way (a file size limit, as a
// full disk would): what the trace holds is whole lines, and the run says
// that the rest is missing.
TEST(TestOutputs, ATraceThatFillsUpHoldsOnlyWholeLines) {
    Scenario s;
    ovtest::WriteBmp24(s.path("a.bmp"), Image(64, 32, 0xFF0000));
    std::string script;
    for (int i = 0; i < 60; ++i) script += "key NEXT\n";  // a beep each
    s.script(script + "close\n");
    const int limit = 1000;
    s.program("/bin/sh").args(
        {"-c", "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(limit) + " -- \"$0\"", s.viewer()});
    RunResult r = s.run();
    EXPECT_EQ(r.exitStatus, 2) << r.describe();
    EXPECT_TRUE(Mentions(r, "OCULVIEW_TRACE", s.work("trace.jsonl"))) << r.describe();
    ASSERT_FALSE(r.trace.empty()) << r.describe();
    EXPECT_LE(ovtest::ReadFile(s.work("trace.jsonl")).size(), size_t(limit));
    for (const ovtest::TraceLine& line : r.trace) EXPECT_NE(line.event, "(unparsable)") << line.raw;
}

TEST(TestOutputs, ACaptureThatCannotBeWrittenEndsTheRunWithStatusTwo) {
    for (const char* command : {"eyes", "screen"}) {
        SCOPED_TRACE(command);
        Scenario s;
        ovtest::WriteBmp24(s.path("a.bmp"), Image(64, 32, 0xFF0000));
        const std::string path = s.work("missing/capture.png");
        s.script(std::string(command) + " " + path + "\nclose\n");
        RunResult r = s.run();
        EXPECT_EQ(r.exitStatus, 2) << r.describe();
        EXPECT_TRUE(Mentions(r, "OCULVIEW_SCRIPT", path)) << r.describe();
        // The run went on to its end.
        EXPECT_NE(r.first("window-destroyed"), nullptr) << r.describe();
    }
}

// "\xff.bmp" is no UTF-8; "\xc3\xbf.bmp" is U+00FF. Their traces must tell
// them apart, and each must read back as the bytes of its name.
TEST(TestOutputs, NamesThatAreNotUtf8AreTracedAsTheirOwnBytes) {
    Scenario s;
    const std::string invalid = "\xff.bmp", latin = "\xc3\xbf.bmp";
    ovtest::WriteBmp24(s.path(invalid), Image(64, 32, 0xFF0000));
    ovtest::WriteBmp24(s.path(latin), Image(64, 32, 0x00FF00));
    s.script("key DELETE\nclick 6\nkey DELETE\nclick 6\nclose\n");
    RunResult r = s.run();
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    std::vector<const ovtest::TraceLine*> deleted = r.all("file-deleted");
    ASSERT_EQ(deleted.size(), 2u) << r.describe();
    EXPECT_EQ(deleted[0]->str("path"), s.path(latin));
    EXPECT_EQ(deleted[1]->str("path"), s.path(invalid));
    EXPECT_NE(deleted[1]->raw.find("\\udcff.bmp"), std::string::npos) << deleted[1]->raw;
    std::vector<const ovtest::TraceLine*> boxes = r.all("message-box");
    ASSERT_EQ(boxes.size(), 2u) << r.describe();
    EXPECT_NE(boxes[0]->str("text"), boxes[1]->str("text"));
}

}  // namespace
