/*
 * Drives the program without a display. A script is read and parsed whole before the device
 * exists, then carried out piecemeal: whenever the message loop has nothing to do it calls in
 * here, and commands run until one feeds input or a timer falls due. A scripted run keeps its own
 * clock, which moves only while waiting, so timers and commands meet in the same order whatever
 * the machine's speed; without a script the real clock runs and waiting sleeps. Captures are taken
 * from the frame held at that moment. Running out of input ends the process.
 */
#include "platform/device/headless/headless_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/device/png_writer.h"
#include "platform/stereo/stereo.h"
#include "platform/trace/trace.h"
#include "platform/device/input.h"

namespace ov {
namespace {

constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;

void DesktopSize(int* width, int* height) {
    *width = kDefaultWidth;
    *height = kDefaultHeight;
    // An unset or empty variable keeps the default silently; only a malformed one is reported.
    const char* screen = std::getenv("OCULVIEW_SCREEN");
    if (screen && *screen && !ParseScreenSize(screen, width, height)) {
        std::fprintf(stderr, "oculview: OCULVIEW_SCREEN '%s' is not WxH; using %dx%d\n", screen, kDefaultWidth,
                     kDefaultHeight);
        *width = kDefaultWidth;
        *height = kDefaultHeight;
    }
}

constexpr char kScriptVariable[] = "OCULVIEW_SCRIPT";

// Reads errno, so it has to be called straight after the failing call, before anything else can
// overwrite it.
std::string Unreadable() { return std::string("cannot be read: ") + std::strerror(errno); }

std::string TooLarge() { return "is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB"; }

// Opened without waiting (a FIFO without a writer would hold the run before
// it starts) and read only when it is a regular file within the bound (a
// device such as /dev/zero never ends). Empty when it was read, else why not.
std::string ReadScriptFile(int fd, std::string* text) {
    // The open descriptor is examined rather than the path, so the checks apply to the very file
    // that is then read.
    struct stat info;
    if (fstat(fd, &info) != 0) return Unreadable();
    if (!S_ISREG(info.st_mode)) return "is not a regular file";
    if (uint64_t(info.st_size) > kMaxScriptBytes) return TooLarge();
    char buffer[4096];
    for (;;) {
        // A read may return fewer bytes than asked for, so only 0 counts as the end; one
        // interrupted by a signal is tried again.
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Unreadable();
        if (got == 0) return std::string();
        // It may have grown since fstat.
        if (text->size() + size_t(got) > kMaxScriptBytes) return TooLarge();
        text->append(buffer, size_t(got));
    }
}

std::string ReadScript(const char* path, std::string* text) {
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Unreadable();
    // The reason is complete before the descriptor is closed, since close may change errno.
    std::string why = ReadScriptFile(fd, text);
    ::close(fd);
    return why;
}

void ScriptMessage(const std::string& path, const std::string& text) {
    std::fprintf(stderr, "oculview: %s: %s: %s\n", kScriptVariable, path.c_str(), text.c_str());
    std::fflush(stderr);
}

// std::exit doesn't unwind the stack: destructors of the callers' local objects don't run.
[[noreturn]] void ScriptError(const std::string& path, const std::string& text) {
    ScriptMessage(path, text);
    std::exit(kScriptErrorStatus);
}

[[noreturn]] void EndForWantOfInput(const char* message) {
    TraceEvent("script-ended");
    std::fprintf(stderr, "oculview: %s\n", message);
    std::fflush(stderr);
    std::exit(kScriptEndedStatus);
}

}  // namespace

bool ParseScreenSize(const char* text, int* width, int* height) {
    int w = 0, h = 0;
    char x = 0;
    int used = 0;
    // %n isn't counted in the result, so 3 means both numbers and the separator were found, and
    // only then is `used` meaningful. "1920x1080" sets it to 9, where the string ends;
    // "1920x1080p" has a 'p' there and is refused. Five digits at most keep the numbers within an
    // int.
    if (std::sscanf(text, "%5d%c%5d%n", &w, &x, &h, &used) != 3 || (x != 'x' && x != 'X') || text[used] != '\0')
        return false;
    // The outputs are written only after this last check, so a refused text leaves the caller's
    // values alone.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    *width = w;
    *height = h;
    return true;
}

namespace {

// What shows before the layer's first frame: the bare desktop.
std::shared_ptr<const Frame> DesktopFrame(int width, int height) {
    auto frame = std::make_shared<Frame>();
    frame->viewWidth = width;
    frame->viewHeight = height;
    return frame;
}

}  // namespace

// Starting with a desktop frame means a capture has something to draw even before the first frame
// is shown.
HeadlessDevice::HeadlessDevice(int width, int height)
    : width_(width),
      height_(height),
      scripted_(false),
      start_(std::chrono::steady_clock::now()),
      frame_(DesktopFrame(width, height)) {}

HeadlessDevice::HeadlessDevice(int width, int height, std::vector<script::Command> commands, std::string scriptPath)
    : width_(width),
      height_(height),
      scripted_(true),
      commands_(std::move(commands)),
      scriptPath_(std::move(scriptPath)),
      start_(std::chrono::steady_clock::now()),
      frame_(DesktopFrame(width, height)) {}

uint64_t HeadlessDevice::now() {
    if (scripted_) return clock_;
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

bool HeadlessDevice::stereoChainAvailable(stereo::Mode mode) {
    // No stereo visual without a screen; every composed mode can be captured.
    return mode != stereo::Mode::None && mode != stereo::Mode::QuadBuffer &&
           stereo::ScreenAllowsStereoChain(mode, width_, height_);
}

void HeadlessDevice::waitForInput(uint64_t deadline) {
    if (!scripted_) {
        // No script is an empty one; but a timer still to come (a slideshow,
        // the auto-close) runs on the real clock until the program ends
        // itself.
        if (deadline == kNoDeadline)
            EndForWantOfInput("there is no input script (OCULVIEW_SCRIPT), and the program waits for input");
        // Sleep until the timer, in slices so that a far deadline does not
        // overflow the sleep.
        for (;;) {
            uint64_t t = now();
            if (deadline != kNoDeadline && t >= deadline) return;
            // With 2500 ms to go the sleeps are 1000, 1000 and 500, the clock being read afresh
            // before each.
            uint64_t left = deadline == kNoDeadline ? 1000 : std::min<uint64_t>(deadline - t, 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
        }
    }
    for (;;) {
        // A due timer goes before any further command. Checked on every pass, because commands
        // that feed no input stay in this loop.
        if (deadline <= clock_) return;
        if (waiting_) {
            // The timer falls due first (or together with the wait's end):
            // stop there so that the loop delivers it before the next command.
            if (deadline <= waitEnd_) {
                // With the clock at 0, a wait of 500 and a timer at 200, the clock stops at 200
                // and the wait stays pending; a later call without a timer takes it on to 500 and
                // runs the next command.
                clock_ = deadline;
                if (deadline == waitEnd_) waiting_ = false;
                return;
            }
            clock_ = waitEnd_;
            waiting_ = false;
        }
        // Tested after the pending wait, so a wait on the script's last line still lets the timers
        // within it run.
        if (next_ >= commands_.size())
            EndForWantOfInput("the input script has ended while the program still waits for input");
        // The position moves on before the command runs, so the next call takes up the following
        // one.
        const script::Command& command = commands_[next_++];
        if (execute(command)) return;
    }
}

void HeadlessDevice::stopAt(const script::Command& command, const std::string& what) const {
    ScriptError(scriptPath_, "line " + std::to_string(command.line) + ": " + what);
}

// True hands control back to the message loop so that it can deal with the input just fed; false
// lets the next command follow at once.
bool HeadlessDevice::execute(const script::Command& command) {
    std::string error;
    // A target that isn't allowed ends the run, whereas a capture that fails later is only
    // reported and the script goes on.
    if ((command.op == script::Op::Eyes || command.op == script::Op::Screen) &&
        !CaptureTargetAllowed(command.path, &error))
        stopAt(command, error);
    switch (command.op) {
    case script::Op::Wait:
        // Ending at kNoDeadline - 1 at the latest keeps the wait's end below the value for no
        // timer, so waitForInput can still finish the wait when no timer is set.
        waiting_ = true;
        // Saturates below kNoDeadline, however many long waits a script holds.
        waitEnd_ = clock_ + std::min(command.ms, kNoDeadline - 1 - clock_);
        return false;
    case script::Op::Eyes:
        if (!CaptureEyes(frame_.get(), command.path, &error)) {
            if (error.empty())
                TraceEvent("eyes-unavailable");
            else
                ScriptMessage(scriptPath_, "line " + std::to_string(command.line) + ": " + error);
        }
        return false;
    case script::Op::Screen:
        if (!CaptureScreen(frame_.get(), command.path, &error))
            ScriptMessage(scriptPath_, "line " + std::to_string(command.line) + ": " + error);
        return false;
    case script::Op::Key:
        input::PressKey(command.vk);
        return true;
    case script::Op::Click:
        // A click that finds no button ends the run with the script's line.
        if (!input::ClickControl(command.id))
            stopAt(command, "'click " + std::to_string(command.id) + "': no dialog or message box open has a button " +
                                std::to_string(command.id));
        return true;
    case script::Op::Close:
        input::CloseActiveWindow();
        return true;
    case script::Op::Mouse:
        input::MouseMove(command.x, command.y);
        return true;
    }
    return true;
}

std::unique_ptr<Device> CreateUnscriptedHeadlessDevice() {
    int width, height;
    DesktopSize(&width, &height);
    return std::make_unique<HeadlessDevice>(width, height);
}

std::unique_ptr<Device> CreateHeadlessDevice() {
    const char* path = std::getenv("OCULVIEW_SCRIPT");
    if (!path || !*path) return CreateUnscriptedHeadlessDevice();
    std::string text;
    std::string why = ReadScript(path, &text);
    if (!why.empty()) ScriptError(path, why);
    // An error on any line ends the process here, before the first command has run.
    script::ParseResult parsed = script::ParseScript(text);
    if (!parsed.ok) ScriptError(path, "line " + std::to_string(parsed.errorLine) + ": " + parsed.error);
    int width, height;
    DesktopSize(&width, &height);
    return std::make_unique<HeadlessDevice>(width, height, std::move(parsed.commands), path);
}

}  // namespace ov
