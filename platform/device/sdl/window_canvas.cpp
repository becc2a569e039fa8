#include "platform/device/sdl/window_canvas.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/device/sdl/framebuffer_pages.h"
#include "platform/device/sdl/x_connection.h"

namespace ov::sdl {
namespace {

bool IsXrgb(const Pixmap& p) {
    return p.bpp == 32 && p.masks[0] == kXrgb8888Masks[0] && p.masks[1] == kXrgb8888Masks[1] &&
           p.masks[2] == kXrgb8888Masks[2];
}

// The part of `surface` at `r` as a pixmap that writes into it, where the
// layer's pixmaps can take its format (16 or 32 bits a pixel, one channel
// a mask).
bool SurfaceView(SDL_Surface* surface, const SDL_Rect& r, Pixmap* view) {
    const SDL_PixelFormat* f = surface->format;
    // Palette formats have no channel masks and are refused here, as is a pitch that is not a
    // multiple of four.
    if ((f->BytesPerPixel != 2 && f->BytesPerPixel != 4) || !f->Rmask || !f->Gmask || !f->Bmask ||
        surface->pitch % 4 != 0)
        return false;
    *view = Pixmap();
    view->width = r.w;
    view->height = r.h;
    // The depth must match the storage: 24 bits kept in 4 bytes counts as 32 and passes, while 15
    // bits in 2 bytes also becomes 32 and fails the next test.
    view->bpp = f->BitsPerPixel == 16 ? 16 : 32;
    if (f->BytesPerPixel * 8 != view->bpp) return false;
    view->masks[0] = f->Rmask;
    view->masks[1] = f->Gmask;
    view->masks[2] = f->Bmask;
    // The stride stays that of the whole surface, so a view of a part steps over the pixels beside
    // it.
    view->stride = size_t(surface->pitch);
    view->bits =
        static_cast<uint8_t*>(surface->pixels) + size_t(r.y) * size_t(surface->pitch) + size_t(r.x) * f->BytesPerPixel;
    return true;
}

}  // namespace

std::unique_ptr<WindowCanvas> WindowCanvas::Create(const char* title, const RECT& rect, Kind kind) {
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (kind == Kind::OnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    SDL_Window* window = SDL_CreateWindow(title, rect.left, rect.top, w > 0 ? w : 1, h > 0 ? h : 1, flags);
    if (!window) return nullptr;
    return std::unique_ptr<WindowCanvas>(new WindowCanvas(window, rect, kind));
}

WindowCanvas::WindowCanvas(SDL_Window* window, const RECT& rect, Kind kind)
    : window_(window), rect_(rect), kind_(kind) {}

// The canvas owns the window from construction on.
WindowCanvas::~WindowCanvas() { SDL_DestroyWindow(window_); }

void WindowCanvas::moveTo(const RECT& rect) {
    if (rect.left == rect_.left && rect.top == rect_.top && rect.right == rect_.right && rect.bottom == rect_.bottom)
        return;
    rect_ = rect;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    SDL_SetWindowSize(window_, w > 0 ? w : 1, h > 0 ? h : 1);
    SDL_SetWindowPosition(window_, rect.left, rect.top);
}

void WindowCanvas::setTitle(const char* title) {
    if (title_ == title) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title);
}

void WindowCanvas::show() {
    if (shown_) return;
    // Asked anew at each mapping: a window manager forgets a hidden
    // window's state.
    if (kind_ == Kind::FullScreen) AskForFullScreen(window_);
    SDL_ShowWindow(window_);
    shown_ = true;
}

void WindowCanvas::hide() {
    if (!shown_) return;
    SDL_HideWindow(window_);
    shown_ = false;
}

void WindowCanvas::takeFocus() {
    // A request made while hidden is dropped, not kept for the next show().
    if (!shown_) return;
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}

void WindowCanvas::setOwner(WindowCanvas* owner) {
    if (owner == owner_ || owner == this) return;
    owner_ = owner;
    if (owner) SDL_SetWindowModalFor(window_, owner->window_);
}

bool WindowCanvas::beginPaint(const RECT& dest, Pixmap* view) {
    staging_.reset();
    painted_ = false;
    // The window's framebuffer itself (the X server's shared memory where
    // it offers it): what is drawn here is what the screen shows, with no
    // copy of the window's size kept beside it.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !surface->pixels) return false;
    if (surface->pixels != faultedIn_) {
        FaultInPages(surface->pixels, size_t(surface->h) * size_t(surface->pitch));
        faultedIn_ = surface->pixels;
    }
    Pixmap whole;
    const SDL_Rect all{0, 0, surface->w, surface->h};
    const LONG left = std::clamp<LONG>(dest.left, 0, surface->w),
               right = std::clamp<LONG>(dest.right, left, surface->w);
    const LONG top = std::clamp<LONG>(dest.top, 0, surface->h), bottom = std::clamp<LONG>(dest.bottom, top, surface->h);
    const SDL_Rect at{int(left), int(top), int(right - left), int(bottom - top)};
    if (SurfaceView(surface, all, &whole)) {
        // Only the bars: the caller fills `dest` whole.
        FillPixmap(whole, RECT{0, 0, whole.width, top}, 0);
        FillPixmap(whole, RECT{0, bottom, whole.width, whole.height}, 0);
        FillPixmap(whole, RECT{0, top, left, bottom}, 0);
        FillPixmap(whole, RECT{right, top, whole.width, bottom}, 0);
        if (at.w > 0 && at.h > 0)
            SurfaceView(surface, at, view);
        else
            *view = Pixmap();
    } else {
        std::memset(surface->pixels, 0, size_t(surface->h) * size_t(surface->pitch));
        *view = Pixmap();
        if (at.w > 0 && at.h > 0) {
            staging_ = CreatePixmap(at.w, at.h, 32);
            if (!staging_) return false;
            stagingAt_ = at;
            *view = *staging_;
        }
    }
    painted_ = true;
    return true;
}

void WindowCanvas::endPaint() {
    if (!painted_) return;
    painted_ = false;
    if (staging_) {
        // Fetched again, since the surface may have been replaced since beginPaint. If the staged
        // area no longer fits, the conversion is skipped to keep from writing past its end.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface && surface->w >= stagingAt_.x + stagingAt_.w && surface->h >= stagingAt_.y + stagingAt_.h) {
            uint8_t* to = static_cast<uint8_t*>(surface->pixels) + size_t(stagingAt_.y) * size_t(surface->pitch) +
                          size_t(stagingAt_.x) * surface->format->BytesPerPixel;
            // Despite its name, SDL's RGB888 takes four bytes a pixel, matching the 32-bit staging
            // pixmap.
            SDL_ConvertPixels(stagingAt_.w, stagingAt_.h, SDL_PIXELFORMAT_RGB888, staging_->bits, int(staging_->stride),
                              surface->format->format, to, surface->pitch);
        }
        staging_.reset();
    }
    present();
}

bool WindowCanvas::draw(const Pixmap& pixels, const RECT& dest) {
    if (pixels.bpp != 32 || pixels.width <= 0 || pixels.height <= 0) return false;
    Pixmap view;
    if (!beginPaint(dest, &view)) return false;
    if (view.width > 0 && view.height > 0) {
        // Rows can be copied as they are only when both sides share the layout and the pixmap
        // covers the view.
        if (IsXrgb(view) && IsXrgb(pixels) && view.width <= pixels.width && view.height <= pixels.height) {
            for (int y = 0; y < view.height; ++y) std::memcpy(view.row(y), pixels.row(y), size_t(view.width) * 4);
        } else {
            // Both rectangles have the same size, so this converts the format without scaling.
            StretchPixmap(pixels, 0, 0, view.width, view.height, view, 0, 0, view.width, view.height);
        }
    }
    endPaint();
    return true;
}

bool WindowCanvas::present() {
    if (vsync_) waitForBlank();
    // Fails once the window has changed size: its pixels went with the old
    // framebuffer.
    return SDL_UpdateWindowSurface(window_) == 0;
}

void WindowCanvas::setVsync(bool on) {
    if (on == vsync_) return;
    vsync_ = on;
    // The next present starts a new count, as the old one may be spaced by another period.
    blankKnown_ = false;
    if (!on) return;
    // The blanks as the display's refresh rate spaces them, 60 Hz where it
    // reports none: the framebuffer offers no blank of its own to wait for.
    SDL_DisplayMode mode{};
    const int hz = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    period_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

void WindowCanvas::waitForBlank() {
    // Counted from the first present.
    const auto now = std::chrono::steady_clock::now();
    // After a pause of a second or more the count starts again.
    if (!blankKnown_ || now - lastBlank_ >= std::chrono::seconds(1)) {
        lastBlank_ = now;
        blankKnown_ = true;
        return;
    }
    // The first multiple of the period after now: with a period of 16 ms and 40 ms gone, 40 / 16 +
    // 1 = 3, so it sleeps until 48 ms.
    const auto next = lastBlank_ + ((now - lastBlank_) / period_ + 1) * period_;
    std::this_thread::sleep_until(next);
    // Keeps the computed time, not the time of waking, so late wake-ups do not add up.
    lastBlank_ = next;
}

}  // namespace ov::sdl
