/*
 * Gathers what is to be seen into one Frame and hands it to the device, but only after something
 * has changed. ScreenChanged and ShowLabel raise a flag in one shared State; PresentFrame, which
 * the message loop calls before it waits, tests that flag, has BuildFrame make the frame and
 * passes it on. BuildFrame takes the eye views from the exclusive display, where one is set, and
 * the pixels of windows from DrawWindow. The eye views are cached in the same State between
 * frames.
 */
#include "platform/user/screen_frame.h"

#include "platform/device/device.h"
#include "platform/device/screen_mode.h"
#include "platform/stereo/output_resolution.h"
#include "platform/trace/trace.h"
#include "platform/user/window_list.h"
#include "platform/user/window_paint.h"

namespace ov::user {
namespace {

struct State {
    bool changed = true;
    std::string label;
    uint64_t labelUntil = 0;
    // The eye views as last shared, reused while the surfaces stay as they are.
    uint64_t eyesVersion = 0;
    const Pixmap* source = nullptr;
    std::shared_ptr<const Pixmap> left;
    std::shared_ptr<const Pixmap> right;
    uint64_t presentedVersion = 0;
};

// Kept apart from the state tests reset: it is DirectDraw's to set.
const ExclusiveDisplay* g_exclusive = nullptr;

// Never destroyed: exit handlers restore the desktop after static
// destructors have run.
State& TheState() {
    static State* state = new State;
    return *state;
}

// Null for an empty rectangle or when no pixmap could be made; BuildFrame still lists the window
// then, without pixels.
std::shared_ptr<const Pixmap> Paint(const WindowView& view) {
    const int w = view.rect.right - view.rect.left, h = view.rect.bottom - view.rect.top;
    if (w <= 0 || h <= 0) return nullptr;
    std::shared_ptr<Pixmap> pixels = CreatePixmap(w, h, 32);
    if (pixels) DrawWindow(*pixels, view, 0, 0);
    return pixels;
}

}  // namespace

void SetExclusiveDisplay(const ExclusiveDisplay* display) { g_exclusive = display; }

void ScreenChanged() { TheState().changed = true; }

void ShowLabel(const std::string& text, uint64_t ms) {
    State& state = TheState();
    state.label = text;
    state.labelUntil = Now() + ms;
    state.changed = true;
}

uint64_t NextScreenChange() {
    const State& state = TheState();
    return state.label.empty() ? kNoDeadline : state.labelUntil;
}

// Leaves the change flag and the label as they are, so a call outside PresentFrame does not
// swallow a pending frame. It does refresh the cached eye views.
std::shared_ptr<const Frame> BuildFrame() {
    State& state = TheState();
    auto frame = std::make_shared<Frame>();
    const ExclusiveDisplay* display = g_exclusive;
    frame->exclusive = display != nullptr;
    const ScreenMode view = CurrentScreenMode();
    frame->viewWidth = view.width;
    frame->viewHeight = view.height;
    frame->displayModeSet = DisplayModeIsSet();
    const Pixmap* front = nullptr;
    const Pixmap* back = nullptr;
    uint64_t version = 0;
    if (display && display->pair(&front, &back, &version) && front && back) {
        // The cached views serve again only while version and front surface both match. A failed
        // share leaves `left` empty, so the next frame tries again.
        if (!state.left || version != state.eyesVersion || front != state.source) {
            // Shared, not copied: the surfaces move to fresh storage when
            // next written while a frame holds these.
            if (!display->share(&state.left, &state.right)) state.left.reset();
            state.eyesVersion = version;
            state.source = front;
        }
        if (state.left && state.right) {
            frame->left = state.left;
            frame->right = state.right;
            frame->eyesVersion = version;
        }
    } else {
        // An empty `left` also forces a new share when a pair comes back, even under the same
        // version number.
        state.left.reset();
        state.right.reset();
    }
    frame->mode = stereo::CurrentMode();
    frame->swapEyes = stereo::EyesSwapped();
    frame->depthShift = stereo::DepthShift();
    frame->native = stereo::CurrentResolution() == stereo::Resolution::Native;
    for (const WindowView& window : VisibleWindows()) {
        FrameWindow out;
        out.id = reinterpret_cast<uintptr_t>(window.hwnd);
        out.rect = window.rect;
        out.box = window.layerDrawn;
        out.title = window.caption;
        // Under a display mode the program's own window lies beneath the
        // stereo output: its pixels are never seen.
        if (window.layerDrawn || !frame->exclusive) out.pixels = Paint(window);
        frame->windows.push_back(std::move(out));
    }
    if (!state.label.empty() && Now() < state.labelUntil) frame->label = state.label;
    frame->pointerHidden = PointerHidden();
    return frame;
}

void PresentFrame() {
    State& state = TheState();
    // A label shown at 1000 for 500 ms goes at 1500: NextScreenChange gives the loop that time to
    // wake at, and this step then removes the label. If it stayed, the loop would keep getting a
    // deadline already past.
    if (!state.label.empty() && Now() >= state.labelUntil) {
        state.label.clear();
        state.changed = true;
    }
    if (!state.changed) return;
    Device* device = GetDeviceOrNull();
    if (!device) return;
    // Cleared only once a device is there, so no change is lost without one, and before the frame
    // is built, so a change reported from here on asks for another frame.
    state.changed = false;
    std::shared_ptr<const Frame> frame = BuildFrame();
    const bool newEyes = frame->hasEyes() && frame->eyesVersion != state.presentedVersion;
    if (frame->hasEyes()) state.presentedVersion = frame->eyesVersion;
    device->showFrame(frame);
    if (newEyes) TraceEvent("present");
}

void ResetScreenFrameForTesting() {
    State& state = TheState();
    state = State();
}

}  // namespace ov::user
