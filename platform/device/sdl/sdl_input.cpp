// The device's side of the message loop: SDL's events turned into the
// program's input, and the waiting in between.
#include <poll.h>

#include <algorithm>
#include <limits>

#include "platform/device/frame_render.h"
#include "platform/device/sdl/driver_keys.h"
#include "platform/device/sdl/sdl_device.h"
#include "platform/device/sdl/signal_wake.h"
#include "platform/device/sdl/stereo_memory.h"
#include "platform/device/sdl/x_connection.h"
#include "platform/device/input.h"

namespace ov::sdl {
namespace {

constexpr uint64_t kFocusRetryMs = 50;

// poll()'s timeout for a wait until `deadline`: none at all (-1) when
// nothing is due, so that an idle viewer never wakes.
int PollTimeout(uint64_t deadline, uint64_t now) {
    if (deadline == kNoDeadline) return -1;
    const uint64_t wait = deadline > now ? deadline - now : 0;
    return int(std::min<uint64_t>(wait, uint64_t(std::numeric_limits<int>::max())));
}

}  // namespace

bool SdlDevice::desktopPoint(Uint32 windowId, int x, int y, POINT* point) const {
    if (main_ && main_->id() == windowId) {
        *point = ScreenToFrame(layout_, x, y);
        // Boxes and dialogs lie in the eye views: a point of either eye's
        // view is the same place of the layer's screen.
        if (exclusive())
            *point = screen::OutputToView(*frame_, layout_.frameWidth, layout_.frameHeight, point->x, point->y);
        return true;
    }
    for (const auto& entry : boxes_) {
        const BoxWindow& box = entry.second;
        if (box.canvas->id() != windowId) continue;
        const RECT& screen = box.canvas->rect();
        const int sw = std::max<int>(screen.right - screen.left, 1), sh = std::max<int>(screen.bottom - screen.top, 1);
        const int w = box.desktopRect.right - box.desktopRect.left, h = box.desktopRect.bottom - box.desktopRect.top;
        point->x = box.desktopRect.left + LONG((2 * int64_t(x) + 1) * w / (2 * sw));
        point->y = box.desktopRect.top + LONG((2 * int64_t(y) + 1) * h / (2 * sh));
        return true;
    }
    return false;
}

bool SdlDevice::handleKey(const SDL_KeyboardEvent& key, bool down) {
    const SDL_Keycode sym = key.keysym.sym;
    if (down) {
        const DriverKey driver = DriverKeyOf(sym, key.keysym.mod);
        if (driver != DriverKey::None) {
            takenKey_ = sym;
            if (key.repeat) return false;
            const stereo::Settings before = stereo::CurrentSettings();
            driverKeys_.press(driver, now(), quad_.available(), width_, height_);
            const stereo::Settings after = stereo::CurrentSettings();
            if (after.mode != before.mode || after.swapped != before.swapped || after.depthShift != before.depthShift)
                RememberStereo(after);
            return true;
        }
    } else if (sym == takenKey_) {
        takenKey_ = SDLK_UNKNOWN;
        return false;
    }
    const UINT vk = VirtualKeyFromSdl(sym);
    if (!vk) return false;
    if (down)
        input::KeyDown(vk, key.repeat != 0);
    else
        input::KeyUp(vk);
    return true;
}

bool SdlDevice::handleMouse(Uint32 windowId, int x, int y, int button) {
    POINT point;
    if (!desktopPoint(windowId, x, y, &point)) return false;
    pointerWindow_ = windowId;
    pointer_ = point;
    const bool drawn = drawsPointer();
    pointerOnOutput_ = main_ && main_->id() == windowId ? POINT{x - layout_.placed.left, y - layout_.placed.top}
                                                        : POINT{-1, -1};
    // The pointer the device draws moves with a fresh frame.
    if (drawn || drawsPointer()) mainDirty_ = true;
    updatePointer();
    if (button == 0)
        input::MouseMove(point.x, point.y);
    else
        input::MouseButton(point.x, point.y, button > 0);
    return true;
}

bool SdlDevice::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        // A window whose pixels went with a change of its size is drawn
        // anew, with the boxes, at the next refresh.
        if (main_ && main_->id() == event.windowID && !main_->present()) mainDirty_ = true;
        for (auto& entry : boxes_)
            if (entry.second.canvas->id() == event.windowID && !entry.second.canvas->present()) mainDirty_ = true;
        return false;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        mainDirty_ = true;
        return false;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focusedWindow_ = event.windowID;
        if (event.windowID == focusWanted_) focusWanted_ = 0;
        return false;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A box that goes away takes its focus along without a word; the
        // window given the focus next reports itself.
        if (focusedWindow_ == event.windowID) focusedWindow_ = 0;
        return false;
    case SDL_WINDOWEVENT_CLOSE:
        // A window manager's close button: the box's close box, or the
        // session asking the program to end.
        if (main_ && main_->id() == event.windowID)
            input::RequestQuit();
        else
            input::CloseActiveWindow();
        return true;
    default:
        return false;
    }
}

int SdlDevice::xConnection() {
    if (xProbed_) return xFd_;
    SDL_Window* window = main_ ? SDL_GetWindowFromID(main_->id()) : nullptr;
    for (auto it = boxes_.begin(); !window && it != boxes_.end(); ++it)
        window = SDL_GetWindowFromID(it->second.canvas->id());
    if (!window) return -1;  // asked again once there is a window
    xProbed_ = true;
    xFd_ = XConnectionOf(window);
    return xFd_;
}

bool SdlDevice::settleFocus() {
    // Focus moving from one of our windows to another is no change of the
    // application's activity; only the balance after a batch counts.
    const bool active = focusedWindow_ != 0;
    if (active == appActive_) return false;
    appActive_ = active;
    input::ActivateApp(active);
    return true;
}

bool SdlDevice::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // SIGTERM and SIGINT arrive here.
        input::RequestQuit();
        return true;
    case SDL_KEYDOWN:
        return handleKey(event.key, true);
    case SDL_KEYUP:
        return handleKey(event.key, false);
    case SDL_MOUSEMOTION:
        return handleMouse(event.motion.windowID, event.motion.x, event.motion.y, 0);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        return handleMouse(event.button.windowID, event.button.x, event.button.y,
                           event.type == SDL_MOUSEBUTTONDOWN ? 1 : -1);
    case SDL_WINDOWEVENT:
        return handleWindowEvent(event.window);
    default:
        return false;
    }
}

void SdlDevice::waitForInput(uint64_t deadline) {
    if (SdlClosed()) return;
    for (;;) {
        if (mainDirty_) refresh();
        const uint64_t t = now();
        if (deadline != kNoDeadline && t >= deadline) return;

        bool fed = false;
        SDL_Event event;
        if (frameSequentialRunning()) {
            // One eye a refresh: presenting with vsync waits for it, so this
            // loop runs at the refresh rate.
            showNextEye();
            while (SDL_PollEvent(&event)) fed |= handleEvent(event);
        } else {
            refreshClockRunning_ = false;
            int wait = PollTimeout(deadline, t);
            if (focusWanted_) {
                // A window manager may hand the focus elsewhere as it maps
                // the box (to where the program's window was): asked again
                // until the box has it.
                wait = wait < 0 ? int(kFocusRetryMs) : std::min(wait, int(kFocusRetryMs));
                if (t >= focusUntil_) {
                    focusWanted_ = 0;
                } else {
                    for (auto& entry : boxes_)
                        if (entry.second.canvas->id() == focusWanted_ && focusedWindow_ != focusWanted_)
                            entry.second.canvas->takeFocus();
                }
            }
            if (SDL_PollEvent(&event)) {
                fed |= handleEvent(event);
            } else if (const int fd = xConnection(); fd >= 0) {
                // Waiting on the X connection itself. SDL's own wait wakes
                // itself with an X event sent to its newest window over a
                // second connection; when that window goes away (a box
                // closes, the process ends) before the server has read the
                // send, the send fails with BadWindow and Xlib ends the
                // process.
                // SIGTERM and SIGINT end the wait through the signal wake.
                pollfd ready[2] = {{fd, POLLIN, 0}, {InstallSignalWake(), POLLIN, 0}};
                poll(ready, ready[1].fd >= 0 ? 2 : 1, wait);
                DrainSignalWake();
            } else if (SDL_WaitEventTimeout(&event, wait)) {
                fed |= handleEvent(event);
            }
            while (SDL_PollEvent(&event)) fed |= handleEvent(event);
        }
        fed |= settleFocus();
        updatePointer();
        if (fed) return;
    }
}

}  // namespace ov::sdl
