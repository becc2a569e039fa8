/*
 * Runs the program without a screen: either on the real clock with no input, or with a script that
 * supplies both input and time. In a scripted run waitForInput takes the commands in order, lets
 * only `wait` move the virtual clock, and returns to its caller once a deadline is reached or a
 * command has caused input. The capture commands write out the frame kept by the latest showFrame.
 * CreateHeadlessDevice parses the whole script before it builds the device, so a bad script ends
 * the process before any command runs.
 */
#include "platform/device/headless/headless_device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/stereo/stereo.h"
#include "platform/trace/trace.h"
#include "platform/user/input.h"

namespace ov {
namespace {

constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;

void DesktopSize(int* width, int* height) {
    *width = kDefaultWidth;
    *height = kDefaultHeight;
    const char* screen = std::getenv("OCULVIEW_SCREEN");
    // An unset or empty variable keeps the default silently; only a malformed one is reported.
    if (screen && *screen && !ParseScreenSize(screen, width, height)) {
        std::fprintf(stderr, "oculview: OCULVIEW_SCREEN '%s' is not WxH; using %dx%d\n", screen, kDefaultWidth,
                     kDefaultHeight);
        *width = kDefaultWidth;
        *height = kDefaultHeight;
    }
}

// Plain C streams: a file stream would set up the C++ locale machinery,
// which nothing else at start-up needs.
bool ReadWholeFile(const char* path, std::string* text) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return false;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text->append(buffer, got);
    // fread returns 0 both at the end of the file and on a failure, so the stream's error flag has
    // to tell them apart.
    return !std::ferror(file.get());
}

[[noreturn]] void ScriptError(const char* path, const std::string& text) {
    std::fprintf(stderr, "oculview: script %s: %s\n", path, text.c_str());
    std::exit(kScriptErrorStatus);
}

}  // namespace

bool ParseScreenSize(const char* text, int* width, int* height) {
    int w = 0, h = 0;
    char x = 0;
    int used = 0;
    // %n is not counted in the result, so a full match gives 3, and `used` must then point at the
    // terminator: "800x600" ends at 7, while "800x600a" is refused. %5d stops after five
    // characters, so in "123456x100" the %c takes the 6 and the match fails.
    if (std::sscanf(text, "%5d%c%5d%n", &w, &x, &h, &used) != 3 || (x != 'x' && x != 'X') || text[used] != '\0')
        return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    *width = w;
    *height = h;
    return true;
}

namespace {

// What shows before the layer's first frame: the bare desktop.
std::shared_ptr<const Frame> DesktopFrame(int width, int height) {
    // The frame has a size but no eye views, so an `eyes` command before the first showFrame
    // reports eyes-unavailable.
    auto frame = std::make_shared<Frame>();
    frame->viewWidth = width;
    frame->viewHeight = height;
    return frame;
}

}  // namespace

HeadlessDevice::HeadlessDevice(int width, int height)
    : width_(width),
      height_(height),
      scripted_(false),
      start_(std::chrono::steady_clock::now()),
      frame_(DesktopFrame(width, height)) {}

HeadlessDevice::HeadlessDevice(int width, int height, std::vector<script::Command> commands)
    : width_(width),
      height_(height),
      scripted_(true),
      commands_(std::move(commands)),
      start_(std::chrono::steady_clock::now()),
      frame_(DesktopFrame(width, height)) {}

uint64_t HeadlessDevice::now() {
    // Virtual time stands still except inside waitForInput, so a scripted run does not depend on
    // how fast the machine is.
    if (scripted_) return clock_;
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

bool HeadlessDevice::stereoChainAvailable() {
    // No stereo visual without a screen; every composed mode can be captured.
    stereo::Mode mode = stereo::CurrentMode();
    return mode != stereo::Mode::None && mode != stereo::Mode::QuadBuffer &&
           stereo::ScreenAllowsStereoChain(mode, width_, height_);
}

void HeadlessDevice::waitForInput(uint64_t deadline) {
    if (!scripted_) {
        // Nothing will ever arrive: sleep until the timer, in slices so that
        // a far deadline does not overflow the sleep.
        for (;;) {
            uint64_t t = now();
            if (deadline != kNoDeadline && t >= deadline) return;
            // With 2500 ms to go the sleeps are about 1000, 1000 and 500 ms. Without a deadline
            // the loop never returns.
            uint64_t left = deadline == kNoDeadline ? 1000 : std::min<uint64_t>(deadline - t, 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
        }
    }
    for (;;) {
        // A deadline already reached returns at once, before another command is taken from the
        // script.
        if (deadline <= clock_) return;
        if (waiting_) {
            // The timer falls due first (or together with the wait's end):
            // stop there so that the loop delivers it before the next command.
            if (deadline <= waitEnd_) {
                // The rest of the wait is kept for the next call. With the clock at 100, a wait of
                // 50 and a deadline of 120, the clock stops at 120 and waiting_ stays set; the
                // next call goes on towards 150.
                clock_ = deadline;
                if (deadline == waitEnd_) waiting_ = false;
                return;
            }
            // The wait ends before the deadline, so the clock jumps to its end and the next
            // command runs in this same call.
            clock_ = waitEnd_;
            waiting_ = false;
        }
        // This is reached even when a timer is still pending, since the clock moves only during a
        // wait. A script that wants later timers to fire must end with a `wait` long enough to
        // cover them.
        if (next_ >= commands_.size()) {
            TraceEvent("script-ended");
            std::fprintf(stderr, "oculview: the input script has ended while the program still waits for input\n");
            std::fflush(stderr);
            std::exit(kScriptEndedStatus);
        }
        // next_ moves on before the command runs, so a return to the caller never repeats it.
        const script::Command& command = commands_[next_++];
        if (execute(command)) return;
    }
}

bool HeadlessDevice::execute(const script::Command& command) {
    std::string error;
    switch (command.op) {
    case script::Op::Wait:
        waiting_ = true;
        // Saturates below kNoDeadline, however many long waits a script holds.
        waitEnd_ = clock_ + std::min(command.ms, kNoDeadline - 1 - clock_);
        return false;
    case script::Op::Eyes:
        // An empty error means there were no eye views, which goes to the trace as an event; other
        // failures go to stderr. Neither stops the script.
        if (!CaptureEyes(frame_.get(), command.path, &error)) {
            if (error.empty())
                TraceEvent("eyes-unavailable");
            else
                std::fprintf(stderr, "oculview: script line %d: %s\n", command.line, error.c_str());
        }
        return false;
    case script::Op::Screen:
        if (!CaptureScreen(frame_.get(), command.path, &error))
            std::fprintf(stderr, "oculview: script line %d: %s\n", command.line, error.c_str());
        return false;
    case script::Op::Key:
        input::PressKey(command.vk);
        return true;
    case script::Op::Click:
        if (!input::ClickControl(command.id))
            std::fprintf(stderr, "oculview: script line %d: no dialog or message box has a button %d\n", command.line,
                         command.id);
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
    if (!ReadWholeFile(path, &text)) ScriptError(path, "cannot be read");
    script::ParseResult parsed = script::ParseScript(text);
    if (!parsed.ok) ScriptError(path, "line " + std::to_string(parsed.errorLine) + ": " + parsed.error);
    int width, height;
    DesktopSize(&width, &height);
    return std::make_unique<HeadlessDevice>(width, height, std::move(parsed.commands));
}

}  // namespace ov
