#include "platform/device/sdl/sdl_device.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <set>
#include <string>

#include "platform/device/device_makers.h"
#include "platform/device/frame_render.h"
#include "platform/device/input.h"
#include "platform/device/sdl/driver_keys.h"
#include "platform/device/sdl/pointer_sprite.h"
#include "platform/device/sdl/signal_wake.h"
#include "platform/device/sdl/stereo_memory.h"
#include "platform/gdi/pixel_heap.h"
#include "platform/stereo/stereo.h"

namespace ov::sdl {

namespace {

// SDL's video opens an input method for text input as it starts, and the
// one Xlib (or xkbcommon) has without an input server reads and parses the
// locale's whole Compose table, half a megabyte, on the way: about half of
// the video's start-up. The program takes no text from the system (keys
// reach it as virtual keys, characters come from those), so the method is
// opened on an empty table. The user's own setting is back in place as soon
// as the video is open, for whatever the process starts later.
class EmptyComposeTable {
public:
    EmptyComposeTable() {
        const char* own = std::getenv(kName);
        had_ = own != nullptr;
        if (had_) own_ = own;
        setenv(kName, "/dev/null", 1);
    }
    ~EmptyComposeTable() {
        if (had_)
            setenv(kName, own_.c_str(), 1);
        else
            unsetenv(kName);
    }
    EmptyComposeTable(const EmptyComposeTable&) = delete;
    EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;

private:
    static constexpr const char* kName = "XCOMPOSEFILE";
    bool had_ = false;
    std::string own_;
};

}  // namespace

bool OpenVideo() {
    const EmptyComposeTable noCompose;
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

// SDL opens the session bus as its video starts; where the session has none
// (no address, no bus socket in the runtime folder), D-Bus would fork
// dbus-launch to start one for the X display, which a viewer has no use for.
void KeepOffAMissingSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode))
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace

void RecallStereoSettings(SdlDevice& device) {
    // A mode named for this run wins over the one remembered, as does an
    // eye swap asked for.
    const char* named = std::getenv("OCULVIEW_STEREO");
    if (named && *named) return;
    stereo::Settings settings;
    if (!RecallStereo(&settings)) return;
    if (!device.stereoChainAvailable(settings.mode)) {
        const stereo::Mode fallback = stereo::Settings{}.mode;
        std::fprintf(stderr, "oculview: the remembered stereo mode %s cannot be shown on this screen; using %s\n",
                     stereo::ModeName(settings.mode), stereo::ModeName(fallback));
        settings.mode = fallback;
    }
    const char* swap = std::getenv("OCULVIEW_SWAP_EYES");
    if (swap && *swap) settings.swapped = stereo::EyesSwapped();
    input::RecallStereoSettings(settings);
}

}  // namespace ov::sdl

namespace ov {

std::unique_ptr<Device> CreateSdlDevice(std::string* reason) {
    using namespace sdl;  // its SDL calls go through the loaded library
    if (!sdl::Library().loaded()) {
        *reason = sdl::Library().error();
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window's own shared-memory framebuffer: pixels go to the screen as
    // they are, and no GL context (with its worker threads) is made behind
    // the device's back to stand in for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl::KeepOffAMissingSessionBus();
    if (!sdl::OpenVideo()) return nullptr;
    sdl::InstallSignalWake();
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        SDL_Quit();
        return nullptr;
    }
    SDL_StopTextInput();
    std::atexit(sdl::CloseSdl);
    auto device = std::make_unique<sdl::SdlDevice>(bounds.w, bounds.h);
    sdl::RecallStereoSettings(*device);
    return device;
}

}  // namespace ov

namespace ov::sdl {
namespace {

RECT WholeScreen(int w, int h) { return RECT{0, 0, w, h}; }

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

SdlDevice::SdlDevice(int width, int height) : width_(width), height_(height), start_(std::chrono::steady_clock::now()) {
    auto desktop = std::make_shared<Frame>();
    desktop->viewWidth = width;
    desktop->viewHeight = height;
    frame_ = desktop;
}

uint64_t SdlDevice::now() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

bool SdlDevice::stereoChainAvailable(stereo::Mode mode) {
    if (mode == stereo::Mode::None) return false;
    if (!stereo::ScreenAllowsStereoChain(mode, width_, height_)) return false;
    if (mode == stereo::Mode::QuadBuffer) return quad_.available();
    return true;
}

void SdlDevice::showFrame(const std::shared_ptr<const Frame>& frame) {
    if (!frame) return;
    frame_ = frame;
    composedValid_ = false;
    mainDirty_ = true;
    refresh();
}

OutputLayout SdlDevice::currentLayout() const {
    if (!exclusive()) return FitFrame(width_, height_, width_, height_);
    int w = 0, h = 0;
    screen::NaturalOutputSize(*frame_, &w, &h);
    return FitFrame(w, h, width_, height_);
}

bool SdlDevice::ensureMain() {
    if (!main_) {
        main_ = WindowCanvas::Create("", WholeScreen(width_, height_), WindowCanvas::Kind::FullScreen);
        if (!main_) return false;
    }
    return true;
}

bool SdlDevice::frameSequentialRunning() const {
    return main_ && main_->shown() && exclusive() && composedValid_ && composed_[1] &&
           frame_->mode == stereo::Mode::FrameSequential;
}

namespace {

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// What frame-sequential output says where it has no vertical blank to wait
// for: the window's framebuffer is shown whenever the server copies it, so
// the eyes follow the process's own clock.
std::string UnlockedNote(int refreshHz) {
    std::string note = "not locked to the display's refresh";
    if (refreshHz > 0 && refreshHz < 100)
        note += "; " + std::to_string(refreshHz) + " Hz here, shutter glasses need about 120 Hz";
    return note;
}

}  // namespace

void SdlDevice::showNextEye() {
    if (!refreshClockRunning_) {
        // The display's own refresh count where the vsync'd output has one,
        // else the present times alone.
        eyes_ = std::make_unique<stereo::EyeSequence>(refreshHz_, vsync_.showing() ? vsync_.refreshSource() : nullptr);
        refreshClockRunning_ = true;
    }
    phase_ = eyes_->eyeFor(Seconds());
    if (vsync_.showing()) {
        if (vsync_.present(*composed_[phase_], WholeScreen(width_, height_), layout_.placed)) {
            eyes_->presented(Seconds());
            return;
        }
        // Its swaps proved not to wait for the display: on in the device's
        // own window, composed again with the note that says so.
        stopVsyncOutput();
        composedValid_ = false;
        mainDirty_ = true;
        return;
    }
    main_->draw(*composed_[phase_], layout_.placed);
    eyes_->presented(Seconds());
}

void SdlDevice::stopVsyncOutput() {
    refreshClockRunning_ = false;
    if (!vsync_.showing()) return;
    vsync_.hide();
    if (main_ && main_->shown()) main_->takeFocus();
}

namespace {

// The frame as frame-sequential output shows it: the mode's name, when it is
// named, says what the output is not locked to.
std::shared_ptr<const Frame> WithUnlockedLabel(const std::shared_ptr<const Frame>& frame, int refreshHz) {
    if (frame->label != stereo::ModeName(stereo::Mode::FrameSequential)) return frame;
    auto labelled = std::make_shared<Frame>(*frame);
    labelled->label += ": " + UnlockedNote(refreshHz);
    return labelled;
}

}  // namespace

void SdlDevice::composeEyePhases() {
    composedValid_ = true;
    composed_[0].reset();
    composed_[1].reset();
    SDL_DisplayMode mode{};
    refreshHz_ = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
    const bool locked = vsync_.open(WholeScreen(width_, height_), refreshHz_);
    if (!locked && !unlockedSaid_) {
        unlockedSaid_ = true;
        std::fprintf(stderr, "OCULVIEW_STEREO=frame-sequential: %s\n", UnlockedNote(refreshHz_).c_str());
    }
    const std::shared_ptr<const Frame> shown = locked ? frame_ : WithUnlockedLabel(frame_, refreshHz_);
    for (int phase = 0; phase < 2; ++phase) {
        composed_[phase] = CreatePixmapForOverwrite(layout_.placedWidth(), layout_.placedHeight(), 32);
        if (!composed_[phase]) {
            composed_[0].reset();
            return;
        }
        // Composed where it lands, so that interleaved rows, columns and
        // checks fall on the screen's own pixels with the screen's parity.
        screen::ComposeOutput(*shown, *composed_[phase], layout_.placed.left, layout_.placed.top, phase, boxScale());
    }
}

void SdlDevice::paintStereo() {
    Pixmap view;
    if (!main_->beginPaint(layout_.placed, &view)) return;
    if (view.width > 0 && view.height > 0) {
        screen::ComposeOutput(*frame_, view, layout_.placed.left, layout_.placed.top, 0, boxScale());
        if (drawsPointer()) drawPointers(view);
    }
    main_->endPaint();
}

bool SdlDevice::drawsPointer() const {
    if (!exclusive() || !frame_->hasEyes() || !main_ || pointerWindow_ != main_->id() || pointerOnOutput_.x < 0)
        return false;
    switch (frame_->mode) {
    case stereo::Mode::SideBySide:
    case stereo::Mode::HalfSideBySide:
    case stereo::Mode::TopBottom:
    case stereo::Mode::HalfTopBottom:
    case stereo::Mode::FramePacking:
        break;
    default:
        return false;  // one place for both eyes: the system's pointer is in both
    }
    for (const FrameWindow& window : frame_->windows)
        if (window.box) return true;
    return false;
}

void SdlDevice::drawPointers(Pixmap& view) const {
    // The pointer is at screen depth, as the boxes are: in the other eye at
    // the same place of that eye's area.
    RECT left, right;
    stereo::PlaceEyes(frame_->mode, frame_->left->width, frame_->left->height, view.width, view.height, &left, &right);
    const LONG dx = right.left - left.left, dy = right.top - left.top;
    const POINT at = pointerOnOutput_;
    const bool inRight = dx > 0 ? at.x >= right.left : at.y >= right.top;
    const POINT other{inRight ? at.x - dx : at.x + dx, inRight ? at.y - dy : at.y + dy};
    const int scale = std::max(1, view.height / 720);
    DrawArrow(view, at.x, at.y, scale);
    DrawArrow(view, other.x, other.y, scale);
}

void SdlDevice::drawMain() {
    mainDirty_ = false;
    const OutputLayout layout = currentLayout();
    if (!SameRect(layout.placed, layout_.placed) || layout.frameWidth != layout_.frameWidth ||
        layout.frameHeight != layout_.frameHeight)
        composedValid_ = false;
    layout_ = layout;
    const bool quad = exclusive() && frame_->mode == stereo::Mode::QuadBuffer;
    std::shared_ptr<const Pixmap> left, right;
    if (quad && screen::EyeViews(*frame_, &left, &right) &&
        quad_.present(frame_->swapEyes ? *right : *left, frame_->swapEyes ? *left : *right,
                      WholeScreen(width_, height_), layout_.placed)) {
        quadShowing_ = true;
        return;
    }
    if (quadShowing_) {
        quad_.hide();
        quadShowing_ = false;
        main_->takeFocus();
    }
    main_->show();
    const bool sequential = exclusive() && frame_->hasEyes() && frame_->mode == stereo::Mode::FrameSequential;
    main_->setVsync(sequential);
    if (sequential) {
        // Both eyes are kept composed: each refresh then only copies its
        // eye's frame into the window.
        if (!composedValid_) composeEyePhases();
        if (composed_[1]) {
            showNextEye();
            return;
        }
    }
    composed_[0].reset();
    composed_[1].reset();
    composedValid_ = false;
    stopVsyncOutput();
    if (exclusive()) {
        // Straight into the window's pixels: no frame of the output's size
        // is kept beside them.
        paintStereo();
        return;
    }
    // Dialogs and boxes have windows of their own.
    if (std::unique_ptr<Pixmap> desktop = screen::RenderScreen(*frame_, 0, false, boxScale()))
        main_->draw(*desktop, WholeScreen(width_, height_));
}

int SdlDevice::boxScale() const {
    // The display's own density where it tells it, else the desktop's size.
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) == 0 && dpi > 0) return std::max(1, int(dpi / 96 + 0.5f));
    return screen::DesktopScale(height_);
}

void SdlDevice::drawBox(const FrameWindow& window) {
    if (!window.pixels || window.rect.right <= window.rect.left || window.rect.bottom <= window.rect.top) return;
    const RECT onScreen = screen::ScaledBoxRect(window.rect, boxScale(), width_, height_);
    const int w = onScreen.right - onScreen.left, h = onScreen.bottom - onScreen.top;
    const HWND hwnd = reinterpret_cast<HWND>(window.id);
    BoxWindow& box = boxes_[hwnd];
    bool created = false;
    if (!box.canvas) {
        if (!spare_.empty()) {
            box.canvas = std::move(spare_.back());
            spare_.pop_back();
        } else {
            box.canvas = WindowCanvas::Create(window.title.c_str(), onScreen, WindowCanvas::Kind::OnTop);
        }
        if (!box.canvas) {
            boxes_.erase(hwnd);
            return;
        }
        created = true;
    }
    box.desktopRect = window.rect;
    // Kept above the program's window and modal to it, centred as the layer
    // placed it, where a window manager stacks the windows.
    if (main_ && main_->shown()) box.canvas->setOwner(main_.get());
    box.canvas->moveTo(onScreen);
    box.canvas->setTitle(window.title.c_str());
    box.canvas->show();
    if (w == window.pixels->width && h == window.pixels->height) {
        box.canvas->draw(*window.pixels, RECT{0, 0, w, h});
    } else if (std::unique_ptr<Pixmap> scaled = CreatePixmap(w, h, 32)) {
        StretchPixmap(*window.pixels, 0, 0, window.pixels->width, window.pixels->height, *scaled, 0, 0, w, h);
        box.canvas->draw(*scaled, RECT{0, 0, w, h});
    }
    if (created) {
        box.canvas->takeFocus();
        // A window manager maps the window later: the focus is asked for
        // again once it is on screen.
        focusWanted_ = box.canvas->id();
        focusUntil_ = now() + 2000;
    }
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

bool SdlDevice::pointerOverBox() const {
    if (pointerWindow_ == 0) return false;
    if (!main_ || pointerWindow_ != main_->id()) return true;  // a box's own window
    if (!exclusive()) return false;
    for (const FrameWindow& window : frame_->windows)
        if (window.box && pointer_.x >= window.rect.left && pointer_.x < window.rect.right &&
            pointer_.y >= window.rect.top && pointer_.y < window.rect.bottom)
            return true;
    return false;
}

void SdlDevice::updatePointer() {
    if (!arrow_) {
        // The system's arrow rather than whatever the screen shows where a
        // window names no pointer of its own (the X server's cross).
        arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (arrow_) SDL_SetCursor(arrow_);
    }
    // Hidden over the picture when the program asks; over a box or dialog
    // always the arrow, as the system draws it there.
    const bool hidden = drawsPointer() || (frame_->pointerHidden && !pointerOverBox());
    if (hidden == pointerHidden_) return;
    pointerHidden_ = hidden;
    SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

void SdlDevice::refresh() {
    if (SdlClosed()) return;
    bool application = exclusive();
    const char* title = "";
    for (const FrameWindow& window : frame_->windows) {
        if (window.box) continue;
        application = true;
        title = window.title.c_str();  // what a task list names the screen by
    }

    if (application) {
        if (ensureMain()) {
            main_->setTitle(title);
            if (mainDirty_ || !main_->shown()) drawMain();
        }
    } else {
        if (main_) main_->hide();
        if (quadShowing_) {
            quad_.hide();
            quadShowing_ = false;
        }
        stopVsyncOutput();
        mainDirty_ = true;
    }

    // While exclusive the boxes are part of the stereo frame; only outside
    // it do they have windows of their own.
    std::set<HWND> alive;
    std::vector<HWND> order;
    if (!exclusive()) {
        for (const FrameWindow& window : frame_->windows) {
            if (!window.box) continue;
            const HWND hwnd = reinterpret_cast<HWND>(window.id);
            alive.insert(hwnd);
            order.push_back(hwnd);
            drawBox(window);
        }
    }
    bool closed = false;
    for (auto it = boxes_.begin(); it != boxes_.end();) {
        if (alive.count(it->first)) {
            ++it;
            continue;
        }
        it->second.canvas->hide();
        spare_.push_back(std::move(it->second.canvas));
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
