#include "platform/device/sdl/window_canvas.h"

namespace ov::sdl {

std::unique_ptr<WindowCanvas> WindowCanvas::Create(const char* title, const RECT& rect, bool onTop) {
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (onTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    SDL_Window* window = SDL_CreateWindow(title, rect.left, rect.top, w > 0 ? w : 1, h > 0 ? h : 1, flags);
    if (!window) return nullptr;
    // The software renderer copies pixels one to one: what the layer drew is
    // exactly what the screen shows.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::unique_ptr<WindowCanvas>(new WindowCanvas(window, renderer, rect));
}

WindowCanvas::WindowCanvas(SDL_Window* window, SDL_Renderer* renderer, const RECT& rect)
    : window_(window), renderer_(renderer), rect_(rect) {}

WindowCanvas::~WindowCanvas() {
    for (Slot& slot : slots_)
        if (slot.texture) SDL_DestroyTexture(slot.texture);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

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
    SDL_ShowWindow(window_);
    shown_ = true;
}

void WindowCanvas::hide() {
    if (!shown_) return;
    SDL_HideWindow(window_);
    shown_ = false;
}

void WindowCanvas::takeFocus() {
    if (!shown_) return;
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}

void WindowCanvas::setOwner(WindowCanvas* owner) {
    if (owner == owner_ || owner == this) return;
    owner_ = owner;
    if (owner) SDL_SetWindowModalFor(window_, owner->window_);
}

bool WindowCanvas::upload(int index, const Pixmap& pixels) {
    if (index < 0 || index > 1 || pixels.bpp != 32 || pixels.width <= 0 || pixels.height <= 0) return false;
    Slot& slot = slots_[index];
    if (!slot.texture || slot.width != pixels.width || slot.height != pixels.height) {
        if (slot.texture) SDL_DestroyTexture(slot.texture);
        // XRGB8888, the layer's own 32-bit layout.
        slot.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pixels.width,
                                         pixels.height);
        slot.width = slot.texture ? pixels.width : 0;
        slot.height = slot.texture ? pixels.height : 0;
        if (!slot.texture) return false;
    }
    return SDL_UpdateTexture(slot.texture, nullptr, pixels.bits, int(pixels.stride)) == 0;
}

void WindowCanvas::showSlot(int index, const RECT& dest) {
    shownSlot_ = index == 1 ? 1 : 0;
    dest_ = SDL_Rect{dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top};
    present();
}

bool WindowCanvas::draw(const Pixmap& pixels, const RECT& dest) {
    if (!upload(0, pixels)) return false;
    showSlot(0, dest);
    return true;
}

void WindowCanvas::present() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (SDL_Texture* texture = slots_[shownSlot_].texture) SDL_RenderCopy(renderer_, texture, nullptr, &dest_);
    SDL_RenderPresent(renderer_);
}

void WindowCanvas::setVsync(bool on) {
    if (on == vsync_) return;
    vsync_ = on;
    // Where the screen reports no refresh rate SDL paces at 60 Hz.
    SDL_RenderSetVSync(renderer_, on ? 1 : 0);
}

}  // namespace ov::sdl
