// One SDL window that shows a pixmap: the full-screen output, or a dialog
// or message box in a window of its own.
#ifndef PLATFORM_DEVICE_SDL_WINDOW_CANVAS_H
#define PLATFORM_DEVICE_SDL_WINDOW_CANVAS_H

#include "platform/device/sdl/sdl_library.h"

#include <memory>
#include <string>

#include "platform/gdi/pixmap.h"
#include "platform/win32.h"

namespace ov::sdl {

class WindowCanvas {
public:
    // A borderless window at `rect` (real screen coordinates), hidden until
    // show(); null when SDL cannot make it.
    static std::unique_ptr<WindowCanvas> Create(const char* title, const RECT& rect, bool onTop);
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

    // Shows a 32-bit pixmap one to one at `dest` (window coordinates),
    // black around it. With vsync on, presenting waits for the next
    // vertical blank.
    bool draw(const Pixmap& pixels, const RECT& dest);
    // The same in two steps, with two slots of pixels kept on the SDL side,
    // so that output alternating between two frames uploads each only once.
    bool upload(int slot, const Pixmap& pixels);
    void showSlot(int slot, const RECT& dest);
    // Shows the last pixels again (the window was exposed).
    void present();
    void setVsync(bool on);

private:
    WindowCanvas(SDL_Window* window, SDL_Renderer* renderer, const RECT& rect);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    struct Slot {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    Slot slots_[2];
    int shownSlot_ = 0;
    SDL_Rect dest_{0, 0, 0, 0};
    RECT rect_;
    std::string title_;
    bool shown_ = false;
    bool vsync_ = false;
    WindowCanvas* owner_ = nullptr;
};

}  // namespace ov::sdl

#endif
