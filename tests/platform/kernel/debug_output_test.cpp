/*
 * Checks where debug text goes: to a file, to standard error or nowhere, as an environment
 * variable says. The variable must be set before the text is sent, and each test reads back what
 * arrived.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"
#include "platform/kernel/scoped_env.h"
#include "support/temp_dir.h"

namespace {

TEST(DebugOutput, WritesEveryTextByteForByteToTheNamedFile) {
    ovtest::TempDir folder;
    std::string file = folder.file("debug.txt");
    ovtest::ScopedEnv env;
    env.set("OCULVIEW_DEBUG_OUTPUT", file);
    OutputDebugStringA("BlitCurPic\n");
    // Read back before the next text: each one is on disk at once.
    EXPECT_EQ(ovtest::ReadFile(file), "BlitCurPic\n");
    OutputDebugStringA("Can't create surface : \xC3\xA9\r\n");
    OutputDebugStringA("");
    // Neither the empty text nor null adds a byte, and no line break is supplied for the text
    // after them.
    OutputDebugStringA(nullptr);
    OutputDebugStringA("no line break");
    EXPECT_EQ(ovtest::ReadFile(file), "BlitCurPic\nCan't create surface : \xC3\xA9\r\nno line break");
}

TEST(DebugOutput, DashMeansStandardError) {
    ovtest::ScopedEnv env;
    env.set("OCULVIEW_DEBUG_OUTPUT", "-");
    ::testing::internal::CaptureStderr();
    OutputDebugStringA("Can't load bitmap\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Can't load bitmap\n");
}

TEST(DebugOutput, DroppedWithoutADebugger) {
    ovtest::TempDir folder;
    ovtest::ScopedEnv env;
    env.unset("OCULVIEW_DEBUG_OUTPUT");
    ::testing::internal::CaptureStderr();
    OutputDebugStringA("lost\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The variable counts at each call, not just at the first: the text sent before this change
    // stays lost and the next one is kept.
    env.set("OCULVIEW_DEBUG_OUTPUT", folder.file("later.txt"));
    OutputDebugStringA("kept\n");
    EXPECT_EQ(ovtest::ReadFile(folder.file("later.txt")), "kept\n");
}

}  // namespace
