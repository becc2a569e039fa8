// The device on a real screen through SDL: one borderless window over the
// whole desktop for the program's window and the stereo output (with the
// layer's dialogs and boxes in both eyes while a display mode is set), and
// outside a display mode a window of its own for each dialog and box.
#ifndef PLATFORM_DEVICE_SDL_SDL_DEVICE_H
#define PLATFORM_DEVICE_SDL_SDL_DEVICE_H

#include "platform/device/sdl/sdl_library.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/frame.h"
#include "platform/device/sdl/beep_tone.h"
#include "platform/device/sdl/driver_keys.h"
#include "platform/device/sdl/key_map.h"
#include "platform/device/sdl/output_layout.h"
#include "platform/device/sdl/quad_buffer.h"
#include "platform/device/sdl/vsync_output.h"
#include "platform/device/sdl/window_canvas.h"
#include "platform/stereo/eye_sequence.h"

namespace ov::sdl {

// Opens SDL's video on the screen the session names (SDL_VIDEODRIVER, else
// DISPLAY, else WAYLAND_DISPLAY, else the console); false when there is none.
bool OpenVideo();

class SdlDevice;

// The stereo settings the driver keys chose in an earlier run, where this
// run names no mode of its own. A remembered mode this screen cannot show
// (frame packing on another screen size, quad-buffer without a stereo
// visual) gives way to the default mode, so that a choice made on another
// screen never keeps the viewer from starting.
void RecallStereoSettings(SdlDevice& device);

// True once the process has begun to end and SDL is shut down.
bool SdlClosed();

class SdlDevice : public Device {
public:
    SdlDevice(int width, int height);

    int desktopWidth() const override { return width_; }
    int desktopHeight() const override { return height_; }
    uint64_t now() override;
    void waitForInput(uint64_t deadline) override;
    void showFrame(const std::shared_ptr<const Frame>& frame) override;
    void beep() override {
        if (!SdlClosed()) tone_.play();
    }
    bool stereoChainAvailable(stereo::Mode mode) override;

private:
    struct BoxWindow {
        std::unique_ptr<WindowCanvas> canvas;
        RECT desktopRect{0, 0, 0, 0};  // the layer's rect of it
    };

    // Brings every SDL window in line with the frame.
    void refresh();
    bool exclusive() const { return frame_->exclusive; }
    // The layer's screen as it lands on the real one.
    OutputLayout currentLayout() const;
    bool ensureMain();
    void drawMain();
    // Frame-sequential output: both eyes' frames, at their placement.
    void composeEyePhases();
    // Every other stereo output, composed into the window itself.
    void paintStereo();
    void drawBox(const FrameWindow& window);
    int boxScale() const;
    void focusTopWindow();
    void updatePointer();
    bool pointerOverBox() const;
    // Whether the device draws the pointer into both eyes itself.
    bool drawsPointer() const;
    void drawPointers(Pixmap& view) const;
    bool frameSequentialRunning() const;
    // Presents the eye of the coming refresh (frame-sequential output).
    void showNextEye();
    void stopVsyncOutput();

    // Input: true when something reached the message queue.
    bool handleEvent(const SDL_Event& event);
    bool handleKey(const SDL_KeyboardEvent& key, bool down);
    bool handleMouse(Uint32 windowId, int x, int y, int button);
    bool handleWindowEvent(const SDL_WindowEvent& event);
    bool desktopPoint(Uint32 windowId, int x, int y, POINT* point) const;
    bool settleFocus();
    // The X connection's descriptor, -1 on another video driver.
    int xConnection();

    int width_;
    int height_;
    std::chrono::steady_clock::time_point start_;
    std::shared_ptr<const Frame> frame_;
    std::unique_ptr<WindowCanvas> main_;
    std::map<HWND, BoxWindow> boxes_;
    // Windows of boxes that have gone, hidden for the next box. SDL wakes a
    // waiting loop by an X event sent, over a connection of its own, to its
    // newest window: destroying that window could let the server see the
    // destruction first and fail the send (BadWindow, which ends the
    // process). A window the device made lives as long as the device.
    std::vector<std::unique_ptr<WindowCanvas>> spare_;
    std::vector<HWND> boxOrder_;  // bottom to top
    bool mainDirty_ = true;
    bool composedValid_ = false;
    OutputLayout layout_;
    // Frame-sequential output at its placement, one frame per eye phase
    // (valid while composedValid_); empty in every other mode.
    std::unique_ptr<Pixmap> composed_[2];
    int phase_ = 0;
    // Which eye frame-sequential output shows at each refresh; made anew
    // whenever the output starts again.
    std::unique_ptr<stereo::EyeSequence> eyes_;
    bool refreshClockRunning_ = false;
    // The display's refresh rate, 0 where it reports none.
    int refreshHz_ = 0;
    bool unlockedSaid_ = false;
    bool quadShowing_ = false;
    bool pointerHidden_ = false;
    SDL_Cursor* arrow_ = nullptr;
    // Where the pointer was last seen: its window, and the layer's point.
    Uint32 pointerWindow_ = 0;
    POINT pointer_{0, 0};
    // The pointer's place on the output as composed (the placed area's own
    // pixels), while it is over the program's window.
    POINT pointerOnOutput_{-1, -1};
    // Application focus as SDL reports it, and as last told to the program.
    Uint32 focusedWindow_ = 0;
    // A box just shown that is to have the keys once it is mapped.
    Uint32 focusWanted_ = 0;
    uint64_t focusUntil_ = 0;
    bool appActive_ = false;
    // Driver keys taken on the way down are also taken on the way up.
    SDL_Keycode takenKey_ = SDLK_UNKNOWN;
    DriverKeys driverKeys_;
    bool xProbed_ = false;
    int xFd_ = -1;
    BeepTone tone_;
    QuadBufferOutput quad_;
    VsyncOutput vsync_;
};

}  // namespace ov::sdl

#endif
