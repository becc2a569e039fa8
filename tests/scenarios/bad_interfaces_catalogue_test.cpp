// The hostile-input catalogue, second half: what the test interfaces are
// pointed at instead of a plain file. A script, trace or debug output that
// is a FIFO, a device or a folder, a script without end, a capture over a
// link, FIFO or device, a trace pipe whose reader goes away, and script
// lines that cannot be carried out. Each ends the run with its status and a
// message naming the variable and the path; none waits for ever, none
// replaces what it was pointed at, none dies by a signal.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace {

using ovtest::RunResult;
using ovtest::Scenario;

// A run that waits on a FIFO never ends by itself.
constexpr int kTimeoutSeconds = 20;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string FileType(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return "missing";
    if (S_ISREG(info.st_mode)) return "file";
    if (S_ISLNK(info.st_mode)) return "link";
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISDIR(info.st_mode)) return "folder";
    if (S_ISCHR(info.st_mode)) return "device";
    return "other";
}

// What the variable's path is made into before the run; false when this
// machine cannot make it (a device node needs the superuser).
using Make = std::function<bool(const std::string& path)>;

bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }
bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }
// The null device's numbers: written to, it would swallow every byte.
bool MakeDevice(const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }
bool MakeLink(const std::string& path) {
    ovtest::WriteFile(path + ".target", "kept");
    return symlink((path + ".target").c_str(), path.c_str()) == 0;
}

struct OutputCase {
    const char* variable;
    const char* what;
    Make make;
    const char* message;  // part of the message beside the variable and the path
};

// Before any window: the variable and the path named, status 2, and the
// thing left as it was.
TEST(BadInterfaces, ScriptTraceAndDebugOutputThatAreNoPlainFilesStopTheRunBeforeAnyWindow) {
    const OutputCase cases[] = {
        {"OCULVIEW_SCRIPT", "a FIFO without a writer", MakeFifo, "not a regular file"},
        {"OCULVIEW_SCRIPT", "a folder", MakeFolder, "not a regular file"},
        {"OCULVIEW_SCRIPT", "a device", MakeDevice, "not a regular file"},
        {"OCULVIEW_TRACE", "a FIFO without a reader", MakeFifo, "no process reads this FIFO"},
        {"OCULVIEW_DEBUG_OUTPUT", "a FIFO without a reader", MakeFifo, "no process reads this FIFO"},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " as " + c.what);
        Scenario s;
        const std::string path = s.work("target");
        if (!c.make(path)) {
            std::printf("skipped %s as %s: cannot be made here\n", c.variable, c.what);
            continue;
        }
        const std::string type = FileType(path);
        s.script("close\n").env(c.variable, path).timeoutSeconds(kTimeoutSeconds);
        RunResult r = s.run();
        ASSERT_FALSE(r.timedOut) << r.describe();
        EXPECT_EQ(r.exitStatus, 2) << r.describe();
        EXPECT_TRUE(Contains(r.stdErr, c.variable) && Contains(r.stdErr, path) && Contains(r.stdErr, c.message))
            << r.describe();
        EXPECT_EQ(r.first("window-created"), nullptr) << r.describe();
        EXPECT_EQ(FileType(path), type);
    }
}

// /dev/zero never ends and a script beyond the bound is refused whole; one
// at the bound is read.
TEST(BadInterfaces, AScriptWithoutEndOrBeyondOneMebibyteIsRefused) {
    const std::string bound(size_t(1) << 20, '#');
    const struct {
        const char* what;
        std::string text;  // the script's bytes, or empty for /dev/zero
        int status;
    } cases[] = {
        {"/dev/zero", "", 2},
        {"one byte beyond the bound", bound.substr(0, bound.size() - 6) + "\nclose\n", 2},
        {"at the bound", bound.substr(0, bound.size() - 7) + "\nclose\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        std::string path = "/dev/zero";
        if (!c.text.empty()) {
            path = s.work("long-script.txt");
            ovtest::WriteFile(path, c.text);
        }
        s.script("").env("OCULVIEW_SCRIPT", path).timeoutSeconds(kTimeoutSeconds);
        RunResult r = s.run();
        ASSERT_FALSE(r.timedOut) << r.describe();
        EXPECT_EQ(r.exitStatus, c.status) << r.describe();
        if (c.status == 2) {
            EXPECT_TRUE(Contains(r.stdErr, "OCULVIEW_SCRIPT: " + path + ": ")) << r.describe();
            EXPECT_TRUE(Contains(r.stdErr, c.text.empty() ? "not a regular file" : "larger than 1 MiB"))
                << r.describe();
            EXPECT_EQ(r.first("window-created"), nullptr) << r.describe();
        }
    }
}

// A capture over something that is not a regular file is a script error:
// the line named, status 2, the run stopped there, and the link, FIFO,
// device or folder untouched, with no temporary file left beside it.
TEST(BadInterfaces, ACaptureOverALinkFifoDeviceOrFolderIsAScriptError) {
    const struct {
        const char* what;
        Make make;
    } targets[] = {{"link", MakeLink}, {"fifo", MakeFifo}, {"device", MakeDevice}, {"folder", MakeFolder}};
    for (const char* command : {"eyes", "screen"}) {
        for (const auto& t : targets) {
            SCOPED_TRACE(std::string(command) + " over a " + t.what);
            Scenario s;
            const std::string path = s.work("capture.png");
            if (!t.make(path)) {
                std::printf("skipped a capture over a %s: cannot be made here\n", t.what);
                continue;
            }
            s.script("wait 10\n" + std::string(command) + " " + path + "\nclose\n").timeoutSeconds(kTimeoutSeconds);
            RunResult r = s.run();
            ASSERT_FALSE(r.timedOut) << r.describe();
            EXPECT_EQ(r.exitStatus, 2) << r.describe();
            EXPECT_TRUE(Contains(r.stdErr, "OCULVIEW_SCRIPT") && Contains(r.stdErr, "line 2: ") &&
                        Contains(r.stdErr, path) && Contains(r.stdErr, "not a regular file"))
                << r.describe();
            EXPECT_EQ(r.first("window-destroyed"), nullptr) << "the `close` after it ran\n" << r.describe();
            EXPECT_EQ(FileType(path), t.what);
            EXPECT_EQ(FileType(path + ".part"), "missing");
            if (std::string(t.what) == "link") {
                EXPECT_EQ(ovtest::ReadFile(path + ".target"), "kept");
            }
        }
    }
}

// A FIFO that a process reads is a trace like any file.
TEST(BadInterfaces, ATraceThroughAFifoThatIsReadArrivesWhole) {
    Scenario s;
    const std::string fifo = s.work("trace.fifo");
    ASSERT_TRUE(MakeFifo(fifo));
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string received;
    std::thread drain([&] {
        pollfd wait{reader, POLLIN, 0};
        char buffer[4096];
        // Until the viewer, the only writer, has closed its end after one.
        while (poll(&wait, 1, kTimeoutSeconds * 1000) > 0) {
            ssize_t got = read(reader, buffer, sizeof buffer);
            if (got > 0) received.append(buffer, size_t(got));
            if (got == 0 && !received.empty()) break;
            if (got <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    s.script("close\n").env("OCULVIEW_TRACE", fifo).timeoutSeconds(kTimeoutSeconds);
    RunResult r = s.run();
    drain.join();
    close(reader);
    EXPECT_EQ(r.exitStatus, 0) << r.describe();
    EXPECT_TRUE(Contains(received, "\"event\":\"window-created\"")) << received;
    EXPECT_TRUE(Contains(received, "\"event\":\"exit\",\"code\":0}\n")) << received;
}

// The reader takes one byte and goes; the pipe holds one page, and the
// trace is longer, so the viewer writes after the reader is gone. That is
// a failed write: reported, status 2, not a death by SIGPIPE.
TEST(BadInterfaces, ATracePipeWhoseReaderExitsIsAFailedWrite) {
    Scenario s;
    ovtest::WriteBmp24(s.path("a.bmp"), ovtest::Image(64, 32, 0xFF0000));
    const std::string fifo = s.work("trace.fifo");
    ASSERT_TRUE(MakeFifo(fifo));
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    std::thread leave([&] {
        pollfd wait{reader, POLLIN, 0};
        char byte;
        if (poll(&wait, 1, kTimeoutSeconds * 1000) > 0) (void)read(reader, &byte, 1);
        close(reader);
    });
    std::string script;
    for (int i = 0; i < 400; ++i) script += "key NEXT\n";  // a beep each: far more than a page of trace
    s.script(script + "close\n").env("OCULVIEW_TRACE", fifo).timeoutSeconds(kTimeoutSeconds);
    RunResult r = s.run();
    leave.join();
    ASSERT_FALSE(r.timedOut) << r.describe();
    EXPECT_EQ(r.exitStatus, 2) << r.describe();
    EXPECT_TRUE(Contains(r.stdErr, "OCULVIEW_TRACE: cannot write to " + fifo + ": Broken pipe")) << r.describe();
}

// Script lines that cannot be carried out, and a run with no script at all.
TEST(BadInterfaces, AClickWithNoBoxOpenIsAScriptError) {
    for (const char* id : {"6", "IDOK"}) {
        SCOPED_TRACE(id);
        Scenario s;
        ovtest::WriteBmp24(s.path("a.bmp"), ovtest::Image(64, 32, 0xFF0000));
        s.script("wait 10\nclick " + std::string(id) + "\nclose\n").timeoutSeconds(kTimeoutSeconds);
        RunResult r = s.run();
        EXPECT_EQ(r.exitStatus, 2) << r.describe();
        EXPECT_TRUE(Contains(r.stdErr, "OCULVIEW_SCRIPT: " + s.work("script.txt") + ": line 2: ")) << r.describe();
        EXPECT_EQ(r.first("window-destroyed"), nullptr) << "the `close` after it ran\n" << r.describe();
        EXPECT_EQ(r.trace.back().num("code"), 2) << r.describe();
    }
}

// No script is an empty script: once the viewer waits with nothing to come
// the run ends as an exhausted script does. With a timer to come (the
// auto-close after a second) it runs on the real clock until it closes.
TEST(BadInterfaces, WithoutAScriptTheRunEndsOnceNothingCanHappen) {
    {
        Scenario s;
        ovtest::WriteBmp24(s.path("a.bmp"), ovtest::Image(64, 32, 0xFF0000));
        s.timeoutSeconds(kTimeoutSeconds);
        RunResult r = s.run();
        ASSERT_FALSE(r.timedOut) << r.describe();
        EXPECT_EQ(r.exitStatus, 3) << r.describe();
        EXPECT_TRUE(Contains(r.stdErr, "no input script (OCULVIEW_SCRIPT)")) << r.describe();
        EXPECT_NE(r.first("script-ended"), nullptr) << r.describe();
        EXPECT_NE(r.first("present"), nullptr) << "the picture was shown first\n" << r.describe();
    }
    {
        Scenario s;
        ovtest::WriteBmp24(s.path("a.bmp"), ovtest::Image(64, 32, 0xFF0000));
        s.args({"a.bmp", "1"}).timeoutSeconds(kTimeoutSeconds);
        RunResult r = s.run();
        ASSERT_FALSE(r.timedOut) << r.describe();
        EXPECT_EQ(r.exitStatus, 0) << r.describe();
        ASSERT_NE(r.first("window-destroyed"), nullptr) << r.describe();
        EXPECT_GE(r.first("window-destroyed")->t, 1000);
        EXPECT_EQ(r.first("script-ended"), nullptr) << r.describe();
    }
}

}  // namespace
