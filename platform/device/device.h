// The one place that knows whether a real screen exists. A device feeds the
// shared message queue (through the input calls of input.h) and
// shows the frames the layer hands it (frame.h); it reads nothing else of
// the layer's. Queue, timers, dialogs and window procedures are shared by
// every device.
#ifndef PLATFORM_DEVICE_DEVICE_H
#define PLATFORM_DEVICE_DEVICE_H

#include <cstdint>
#include <memory>

#include "platform/device/frame.h"

namespace ov {

constexpr uint64_t kNoDeadline = UINT64_MAX;

class Device {
public:
    virtual ~Device() = default;

    // Desktop size in pixels (headless: OCULVIEW_SCREEN, default 1920x1080).
    virtual int desktopWidth() const = 0;
    virtual int desktopHeight() const = 0;

    // Milliseconds since start: virtual under a headless script, else the
    // monotonic clock.
    virtual uint64_t now() = 0;

    // Called by the message loop when the queue is empty and no timer is due.
    // `deadline` is the clock time at which the next timer falls due, or
    // kNoDeadline. The device returns once it has fed input to the queue or
    // the clock has reached the deadline. A device whose input has ended for
    // good (a script that is exhausted) ends the process here.
    virtual void waitForInput(uint64_t deadline) = 0;

    // What is to be seen from now on, handed over once per frame when the
    // program's drawing is done. The device shows it as it stands and keeps
    // it for as long as it needs it (to show it again, to capture it).
    virtual void showFrame(const std::shared_ptr<const Frame>& frame) = 0;

    virtual void beep() = 0;

    // False where the stereo chain cannot be had on this device in that
    // stereo mode (the mode `none`, or quad-buffer without a stereo visual).
    virtual bool stereoChainAvailable(stereo::Mode mode) = 0;
};

// The process's device, made on first use from OCULVIEW_DEVICE. Returns null
// only when the sdl device cannot open a display; it has then said so on
// standard error.
Device* GetDeviceOrNull();

// As above, for callers that run only once a device exists.
Device& GetDevice();

// True once the device was asked for and none could be made (no display,
// or an OCULVIEW_DEVICE that names no device). The program itself reports
// only a window it could not create and ends as after any set-up failure;
// the launcher turns that into kNoDeviceStatus, so that a run that showed
// nothing never ends as a success.
bool DeviceUnavailable();
constexpr int kNoDeviceStatus = 4;

// Milliseconds on the device's clock; 0 before any device exists.
uint64_t Now();

// Test seam: makes `device` (not owned) the process's device. Null goes
// back to the device of OCULVIEW_DEVICE, made afresh on next use (so that a
// test may change the environment in between).
void SetDeviceForTesting(Device* device);

}  // namespace ov

#endif
