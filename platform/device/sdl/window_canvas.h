// One SDL window that shows pixels: the full-screen output, or a dialog or
// message box in a window of its own.
#ifndef PLATFORM_DEVICE_SDL_WINDOW_CANVAS_H
#define PLATFORM_DEVICE_SDL_WINDOW_CANVAS_H

#include "platform/device/sdl/sdl_library.h"

#include <chrono>
#include <memory>
#include <string>

#include "platform/gdi/pixmap.h"
#include "platform/win32.h"

namespace ov::sdl {

class WindowCanvas {
public:
    enum class Kind {
        // Over the whole screen, asked of the window manager as a full-screen
        // window, so that no panel covers any of it.
        FullScreen,
        // A box or dialog kept above the others, left out of the task list.
        OnTop,
    };
    // A borderless window at `rect` (real screen coordinates), hidden until
    // show(); null when SDL cannot make it.
    static std::unique_ptr<WindowCanvas> Create(const char* title, const RECT& rect, Kind kind);
    ~WindowCanvas();
    WindowCanvas(const WindowCanvas&) = delete;
    WindowCanvas& operator=(const WindowCanvas&) = delete;

    Uint32 id() const { return SDL_GetWindowID(window_); }
    const RECT& rect() const { return rect_; }
    bool shown() const { return shown_; }

    void moveTo(const RECT& rect);
    void setTitle(const char* title);
    void show();
    void hide();
    // Keys go here from now on.
    void takeFocus();
    // A window manager keeps this window above `owner` and modal to it.
    void setOwner(WindowCanvas* owner);

    // The window's own pixels at `dest` (window coordinates, clipped to the
    // window), to be drawn straight into: everything around `dest` is made
    // black. The view is only good until endPaint(), which shows it. False
    // when the window has no pixels to give.
    bool beginPaint(const RECT& dest, Pixmap* view);
    // With vsync on, waits for the next vertical blank first.
    void endPaint();
    // Shows a 32-bit pixmap one to one at `dest`, black around it.
    bool draw(const Pixmap& pixels, const RECT& dest);
    // Shows the last pixels again (the window was exposed); false when they
    // are gone (the window changed size) and are to be drawn anew.
    bool present();
    // Presents at most once a refresh, each just after a vertical blank.
    void setVsync(bool on);

private:
    WindowCanvas(SDL_Window* window, const RECT& rect, Kind kind);
    void waitForBlank();

    SDL_Window* window_;
    // The pixels in a form the window's own cannot take, converted into
    // them at endPaint().
    std::unique_ptr<Pixmap> staging_;
    SDL_Rect stagingAt_{0, 0, 0, 0};
    bool painted_ = false;
    // The framebuffer whose pages are already faulted in.
    const void* faultedIn_ = nullptr;
    RECT rect_;
    Kind kind_;
    std::string title_;
    bool shown_ = false;
    bool vsync_ = false;
    // The blank that the last vsync'd present followed.
    std::chrono::steady_clock::time_point lastBlank_{};
    std::chrono::steady_clock::duration period_{};
    bool blankKnown_ = false;
    WindowCanvas* owner_ = nullptr;
};

}  // namespace ov::sdl

#endif
