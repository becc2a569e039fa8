#include "platform/device/sdl/sdl_device.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <set>

#include "platform/ddraw/ddraw_internal.h"
#include "platform/device/screen_mode.h"
#include "platform/device/screen_render.h"
#include "platform/device/sdl/driver_keys.h"
#include "platform/device/sdl_factory.h"
#include "platform/gdi/text.h"
#include "platform/stereo/stereo.h"

namespace ov::sdl {

bool OpenVideo() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Only a screen a person looks at: SDL would otherwise settle for its
    // offscreen driver, and a viewer nobody sees would run on. Each driver
    // is tried only where its display is named, so that a missing one says
    // nothing on standard error.
    std::vector<const char*> drivers;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x11 && *x11) drivers.push_back("x11");
    if (wayland && *wayland) drivers.push_back("wayland");
    if (drivers.empty()) drivers.push_back("kmsdrm");  // the console's own screen
    for (const char* driver : drivers) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
}

bool g_closed = false;

bool SdlClosed() { return g_closed; }

namespace {

// SDL's hold on the session (the X connection, its D-Bus connection) is
// given back at the end of the process. The device itself is never
// destroyed, so it is told to touch SDL no more.
void CloseSdl() {
    g_closed = true;
    SDL_Quit();
}

}  // namespace

}  // namespace ov::sdl

namespace ov {

std::unique_ptr<Device> CreateSdlDevice() {
    // A misspelt stereo mode is refused before any window shows.
    stereo::CurrentMode();
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The window's own shared-memory framebuffer: pixels go to the screen as
    // they are, and no GL context (with its worker threads) is made behind
    // the software renderer's back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!sdl::OpenVideo()) return nullptr;
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        SDL_Quit();
        return nullptr;
    }
    SDL_StopTextInput();
    std::atexit(sdl::CloseSdl);
    return std::make_unique<sdl::SdlDevice>(bounds.w, bounds.h);
}

}  // namespace ov

namespace ov::sdl {
namespace {

RECT WholeScreen(int w, int h) { return RECT{0, 0, w, h}; }

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

SdlDevice::SdlDevice(int width, int height)
    : width_(width), height_(height), start_(std::chrono::steady_clock::now()) {}

uint64_t SdlDevice::now() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

bool SdlDevice::stereoChainAvailable() {
    const stereo::Mode mode = stereo::CurrentMode();
    if (mode == stereo::Mode::None) return false;
    if (!stereo::ScreenAllowsStereoChain(mode, width_, height_)) return false;
    if (mode == stereo::Mode::QuadBuffer) return quad_.available();
    return true;
}

void SdlDevice::displayModeChanged() {
    dirty_ = true;
    mainDirty_ = true;
    composedValid_ = false;
}

void SdlDevice::presentStereo(const Pixmap&, const Pixmap&) {
    if (SdlClosed()) return;
    composedValid_ = false;
    mainDirty_ = true;
    // Shown at once: the program may go on working before it next waits.
    if (ensureMain()) drawMain();
}

OutputLayout SdlDevice::currentLayout() const {
    if (!ddraw::InExclusiveMode()) return FitFrame(width_, height_, width_, height_);
    const Pixmap* front = nullptr;
    const Pixmap* back = nullptr;
    if (ddraw::GetStereoPair(&front, &back) && front && back) {
        int w = 0, h = 0;
        stereo::OutputSize(stereo::CurrentMode(), front->width, front->height, &w, &h);
        return FitFrame(w, h, width_, height_);
    }
    const ScreenMode mode = CurrentScreenMode();
    return FitFrame(mode.width, mode.height, width_, height_);
}

bool SdlDevice::ensureMain() {
    if (!main_) {
        main_ = WindowCanvas::Create("", WholeScreen(width_, height_), false);
        if (!main_) return false;
    }
    return true;
}

bool SdlDevice::frameSequentialRunning() const {
    return main_ && main_->shown() && ddraw::InExclusiveMode() && composedValid_ && composed_[1] &&
           stereo::CurrentMode() == stereo::Mode::FrameSequential;
}

namespace {

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RECT SdlDevice::stereoPlacement() const {
    // Composed at the screen's own size; boxes and the pointer still map
    // onto the display mode's frame.
    if (stereo::FillsScreen(stereo::CurrentMode())) return WholeScreen(width_, height_);
    return layout_.placed;
}

void SdlDevice::showNextEye() {
    if (!refreshClockRunning_) {
        SDL_DisplayMode mode{};
        refreshClock_ = stereo::RefreshClock(SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0);
        refreshClockRunning_ = true;
    }
    phase_ = refreshClock_.PhaseFor(Seconds());
    // With vsync the present returns once its refresh has begun.
    main_->showSlot(phase_, stereoPlacement());
    refreshClock_.Presented(Seconds());
}

void SdlDevice::showLabel(const std::string& text) {
    label_ = text;
    labelUntil_ = now() + kDriverLabelMs;
    composedValid_ = false;
    mainDirty_ = true;
    dirty_ = true;
}

void SdlDevice::drawLabel(Pixmap& frame) const {
    if (label_.empty()) return;
    const text::Font* font = text::FindFont("MS Sans Serif", 14, true);
    if (!font) return;
    const int pad = 6;
    const int w = text::TextWidth(font, label_) + 2 * pad;
    const int h = text::LineHeight(font) + 2 * pad;
    // The top-right corner: the program's own overlay uses the top-left.
    const RECT band{frame.width - w - pad, pad, frame.width - pad, pad + h};
    FillPixmap(frame, band, 0x000000);
    text::DrawTextLineClipped(frame, band, band.left + pad, band.top + pad, label_, font, 0xFFFF00, false, 0);
}

void SdlDevice::composeStereo() {
    composedValid_ = true;
    composed_[0].reset();
    composed_[1].reset();
    const Pixmap* front = nullptr;
    const Pixmap* back = nullptr;
    if (!ddraw::GetStereoPair(&front, &back) || !front || !back) return;
    const stereo::Mode mode = stereo::CurrentMode();
    const int phases = mode == stereo::Mode::FrameSequential ? 2 : 1;
    for (int phase = 0; phase < phases; ++phase) {
        const RECT placed = stereoPlacement();
        composed_[phase] = CreatePixmap(placed.right - placed.left, placed.bottom - placed.top, 32);
        if (!composed_[phase]) return;
        // Composed where it lands, so that interleaved rows, columns and
        // checks fall on the screen's own pixels with the screen's parity.
        stereo::Compose(mode, *front, *back, *composed_[phase], placed.left, placed.top, phase);
        drawLabel(*composed_[phase]);
    }
}

void SdlDevice::drawDesktop(const std::vector<user::WindowView>& views) {
    if (!desktop_ || desktop_->width != width_ || desktop_->height != height_) desktop_ = CreatePixmap(width_, height_, 32);
    if (!desktop_) return;
    FillPixmap(*desktop_, RECT{0, 0, width_, height_}, screen::kDesktopColor);
    // Dialogs and boxes have windows of their own.
    for (const user::WindowView& view : views)
        if (!view.layerDrawn) screen::DrawWindow(*desktop_, view, view.rect.left, view.rect.top);
    drawLabel(*desktop_);
}

void SdlDevice::drawMain() {
    mainDirty_ = false;
    const OutputLayout layout = currentLayout();
    if (!SameRect(layout.placed, layout_.placed) || layout.frameWidth != layout_.frameWidth ||
        layout.frameHeight != layout_.frameHeight)
        composedValid_ = false;
    layout_ = layout;
    const bool exclusive = ddraw::InExclusiveMode();
    const bool quad = exclusive && stereo::CurrentMode() == stereo::Mode::QuadBuffer;
    if (quad) {
        const Pixmap* front = nullptr;
        const Pixmap* back = nullptr;
        if (ddraw::GetStereoPair(&front, &back) && front && back &&
            quad_.present(*front, *back, WholeScreen(width_, height_), layout_.placed)) {
            quadShowing_ = true;
            return;
        }
    }
    if (quadShowing_) {
        quad_.hide();
        quadShowing_ = false;
        main_->takeFocus();
    }
    main_->show();
    main_->setVsync(exclusive && stereo::CurrentMode() == stereo::Mode::FrameSequential);
    if (exclusive) {
        if (!composedValid_) composeStereo();
        if (composed_[0]) {
            main_->upload(0, *composed_[0]);
            if (composed_[1]) main_->upload(1, *composed_[1]);
            if (composed_[1]) {
                showNextEye();
            } else {
                refreshClockRunning_ = false;
                main_->showSlot(0, stereoPlacement());
            }
        } else {
            // No stereo chain yet: the display mode's black screen.
            std::unique_ptr<Pixmap> black = CreatePixmap(1, 1, 32);
            if (black) main_->draw(*black, RECT{0, 0, 0, 0});
        }
        return;
    }
    drawDesktop(user::VisibleWindows());
    if (desktop_) main_->draw(*desktop_, WholeScreen(width_, height_));
}

void SdlDevice::drawBox(const user::WindowView& view, const OutputLayout& layout) {
    const int w = view.rect.right - view.rect.left, h = view.rect.bottom - view.rect.top;
    if (w <= 0 || h <= 0) return;
    const RECT onScreen = FrameToScreen(layout, view.rect);
    BoxWindow& box = boxes_[view.hwnd];
    bool created = false;
    if (!box.canvas) {
        box.canvas = WindowCanvas::Create(view.caption.c_str(), onScreen, true);
        if (!box.canvas) {
            boxes_.erase(view.hwnd);
            return;
        }
        created = true;
    }
    box.desktopRect = view.rect;
    box.canvas->moveTo(onScreen);
    box.canvas->setTitle(view.caption.c_str());
    std::unique_ptr<Pixmap> pixels = CreatePixmap(w, h, 32);
    if (!pixels) return;
    screen::DrawWindow(*pixels, view, 0, 0);
    const int sw = onScreen.right - onScreen.left, sh = onScreen.bottom - onScreen.top;
    if (sw != w || sh != h) {
        // Under a display mode the box grows with the picture, as on a
        // screen switched to the mode.
        std::unique_ptr<Pixmap> scaled = CreatePixmap(sw, sh, 32);
        if (!scaled) return;
        StretchPixmap(*pixels, 0, 0, w, h, *scaled, 0, 0, sw, sh);
        pixels = std::move(scaled);
    }
    box.canvas->show();
    box.canvas->draw(*pixels, RECT{0, 0, sw, sh});
    if (created) box.canvas->takeFocus();
}

void SdlDevice::focusTopWindow() {
    for (auto it = boxOrder_.rbegin(); it != boxOrder_.rend(); ++it) {
        auto found = boxes_.find(*it);
        if (found != boxes_.end() && found->second.canvas->shown()) {
            found->second.canvas->takeFocus();
            return;
        }
    }
    if (main_ && main_->shown()) main_->takeFocus();
}

void SdlDevice::updatePointer() {
    const bool hidden = user::PointerHidden();
    if (hidden == pointerHidden_) return;
    pointerHidden_ = hidden;
    SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

void SdlDevice::refresh() {
    if (SdlClosed()) return;
    dirty_ = false;
    const std::vector<user::WindowView> views = user::VisibleWindows();
    const bool exclusive = ddraw::InExclusiveMode();
    bool application = exclusive;
    const char* title = "";
    for (const user::WindowView& view : views) {
        if (view.layerDrawn) continue;
        application = true;
        title = view.caption.c_str();  // what a task list names the screen by
    }

    if (application) {
        if (ensureMain()) {
            main_->setTitle(title);
            if (!exclusive || mainDirty_ || !main_->shown()) drawMain();
        }
    } else {
        if (main_) main_->hide();
        if (quadShowing_) {
            quad_.hide();
            quadShowing_ = false;
        }
        mainDirty_ = true;
    }

    const OutputLayout layout = currentLayout();
    std::set<HWND> alive;
    std::vector<HWND> order;
    for (const user::WindowView& view : views) {
        if (!view.layerDrawn) continue;
        alive.insert(view.hwnd);
        order.push_back(view.hwnd);
        drawBox(view, layout);
    }
    bool closed = false;
    for (auto it = boxes_.begin(); it != boxes_.end();) {
        if (alive.count(it->first)) {
            ++it;
            continue;
        }
        it = boxes_.erase(it);
        closed = true;
    }
    boxOrder_ = order;
    // Without a window manager the focus goes nowhere when a focused
    // window goes away, and the next key would be lost.
    if (closed) focusTopWindow();
    updatePointer();
}

}  // namespace ov::sdl
