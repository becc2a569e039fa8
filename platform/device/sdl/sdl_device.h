// The device on a real screen through SDL: one borderless window over the
// whole desktop for the program's window and the stereo output, and a
// window of its own for each dialog and message box the layer draws.
#ifndef PLATFORM_DEVICE_SDL_SDL_DEVICE_H
#define PLATFORM_DEVICE_SDL_SDL_DEVICE_H

#include <SDL.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/frame.h"
#include "platform/device/sdl/beep_tone.h"
#include "platform/device/sdl/key_map.h"
#include "platform/device/sdl/output_layout.h"
#include "platform/device/sdl/quad_buffer.h"
#include "platform/device/sdl/window_canvas.h"
#include "platform/stereo/refresh_clock.h"

namespace ov::sdl {

// Opens SDL's video on the screen the session names (SDL_VIDEODRIVER, else
// DISPLAY, else WAYLAND_DISPLAY, else the console); false when there is none.
bool OpenVideo();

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
    bool stereoChainAvailable() override;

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
    void composeStereo();
    void drawDesktop();
    void drawBox(const FrameWindow& window);
    void focusTopWindow();
    void updatePointer();
    bool frameSequentialRunning() const;
    // Presents the eye of the coming refresh (frame-sequential output).
    void showNextEye();

    // Input: true when something reached the message queue.
    bool handleEvent(const SDL_Event& event);
    bool handleKey(const SDL_KeyboardEvent& key, bool down);
    bool handleMouse(Uint32 windowId, int x, int y, int button);
    bool handleWindowEvent(const SDL_WindowEvent& event);
    bool desktopPoint(Uint32 windowId, int x, int y, POINT* point) const;
    bool settleFocus();

    int width_;
    int height_;
    std::chrono::steady_clock::time_point start_;
    std::shared_ptr<const Frame> frame_;
    std::unique_ptr<WindowCanvas> main_;
    std::map<HWND, BoxWindow> boxes_;
    std::vector<HWND> boxOrder_;  // bottom to top
    bool mainDirty_ = true;
    bool composedValid_ = false;
    OutputLayout layout_;
    // The stereo output at its placement, one frame per eye phase.
    std::unique_ptr<Pixmap> composed_[2];
    std::unique_ptr<Pixmap> desktop_;
    int phase_ = 0;
    // Whose refreshes frame-sequential output counts; restarted whenever the
    // output starts again.
    stereo::RefreshClock refreshClock_{0};
    bool refreshClockRunning_ = false;
    bool quadShowing_ = false;
    bool pointerHidden_ = false;
    // Application focus as SDL reports it, and as last told to the program.
    Uint32 focusedWindow_ = 0;
    bool appActive_ = false;
    // Driver keys taken on the way down are also taken on the way up.
    SDL_Keycode takenKey_ = SDLK_UNKNOWN;
    BeepTone tone_;
    QuadBufferOutput quad_;
};

}  // namespace ov::sdl

#endif
