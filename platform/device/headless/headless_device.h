// The device without a screen: a desktop of OCULVIEW_SCREEN's size, input
// and a virtual clock from OCULVIEW_SCRIPT, captures written as PNG files.
#ifndef PLATFORM_DEVICE_HEADLESS_HEADLESS_DEVICE_H
#define PLATFORM_DEVICE_HEADLESS_HEADLESS_DEVICE_H

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/device_makers.h"
#include "platform/device/headless/script.h"

namespace ov {

// Exit statuses of a scripted run that cannot go on.
constexpr int kScriptErrorStatus = 2;
constexpr int kScriptEndedStatus = 3;

class HeadlessDevice : public Device {
public:
    // Without a script: the real clock and no input at all; the run ends
    // like an exhausted script once the program waits with no timer left.
    HeadlessDevice(int width, int height);
    // With a script: the virtual clock, starting at 0. `scriptPath` names
    // the script in messages.
    HeadlessDevice(int width, int height, std::vector<script::Command> commands, std::string scriptPath = "");

    int desktopWidth() const override { return width_; }
    int desktopHeight() const override { return height_; }
    uint64_t now() override;
    void waitForInput(uint64_t deadline) override;
    void showFrame(const std::shared_ptr<const Frame>& frame) override { frame_ = frame; }
    void beep() override {}
    bool stereoChainAvailable(stereo::Mode mode) override;

private:
    // Runs one command; true when the loop must now process what it caused.
    bool execute(const script::Command& command);
    // A command that cannot be carried out ends the run, as a bad line would.
    [[noreturn]] void stopAt(const script::Command& command, const std::string& what) const;

    int width_;
    int height_;
    bool scripted_;
    std::vector<script::Command> commands_;
    std::string scriptPath_;
    size_t next_ = 0;
    uint64_t clock_ = 0;
    bool waiting_ = false;  // a `wait` not yet used up
    uint64_t waitEnd_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::shared_ptr<const Frame> frame_;
};

// The most of a script that is read (CreateHeadlessDevice).
constexpr size_t kMaxScriptBytes = size_t(1) << 20;

// "WxH" with both sides in 1..16384.
bool ParseScreenSize(const char* text, int* width, int* height);

// The captures of the `eyes` and `screen` commands, of the frame last
// shown (null: nothing shown yet). CaptureEyes returns false, writing
// nothing, while there are no display surfaces.
bool CaptureEyes(const Frame* frame, const std::string& path, std::string* error);
bool CaptureScreen(const Frame* frame, const std::string& path, std::string* error);

}  // namespace ov

#endif
