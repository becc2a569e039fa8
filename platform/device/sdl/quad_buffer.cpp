/*
 * Presents a stereo pair through an OpenGL window with separate left and right back buffers. The
 * first present probes for a stereo visual, opens the window and keeps it for later frames until
 * hide. Each eye is composed in memory, flipped and drawn into its own buffer, then one swap shows
 * both together.
 */
#include "platform/device/sdl/quad_buffer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/device/sdl/gl_window.h"
#include "platform/device/sdl/x_connection.h"
#include "platform/stereo/stereo.h"

namespace ov::sdl {
namespace {

// One eye, composed at its placement, rows bottom-up as GL reads them.
std::vector<uint8_t> EyeRows(stereo::Mode eye, const Pixmap& left, const Pixmap& right, int w, int h) {
    std::unique_ptr<Pixmap> out = CreatePixmap(w, h, 32);
    if (!out) return {};
    stereo::Compose(eye, left, right, *out);
    std::vector<uint8_t> rows(size_t(w) * 4 * size_t(h));
    // The top row goes last: with h = 3, row 0 lands in row 2.
    for (int y = 0; y < h; ++y) std::memcpy(&rows[size_t(h - 1 - y) * w * 4], out->row(y), size_t(w) * 4);
    return rows;
}

}  // namespace

QuadBufferOutput::~QuadBufferOutput() { hide(); }

bool QuadBufferOutput::available() {
    // A failure is remembered too, so the trial window is made at most once per object.
    if (probed_) return available_;
    probed_ = true;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    available_ = OpenGlWindow(RECT{0, 0, 16, 16}, true, SDL_WINDOW_HIDDEN, &window, &context);
    if (available_) CloseGlWindow(&window, &context);
    return available_;
}

bool QuadBufferOutput::open(const RECT& screen) {
    // A window already open is kept as it is; `screen` counts only when a new one is made.
    if (window_) return true;
    if (!OpenGlWindow(screen, true, SDL_WINDOW_HIDDEN, &window_, &context_)) return false;
    AskForFullScreen(window_);
    SDL_ShowWindow(window_);
    return true;
}

void QuadBufferOutput::hide() { CloseGlWindow(&window_, &context_); }

bool QuadBufferOutput::present(const Pixmap& left, const Pixmap& right, const RECT& screen, const RECT& placed) {
    if (!available() || !open(screen)) return false;
    // Another GL window may have made its own context current since the last frame.
    SDL_GL_MakeCurrent(window_, context_);
    // Not null here, since open succeeds only once the calls are loaded.
    const GlCalls& gl = *LoadGlCalls();
    const int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
    const int w = placed.right - placed.left, h = placed.bottom - placed.top;
    gl.viewport(0, 0, sw, sh);
    const stereo::Mode eyes[2] = {stereo::Mode::Left, stereo::Mode::Right};
    const unsigned buffers[2] = {kGlBackLeft, kGlBackRight};
    for (int i = 0; i < 2; ++i) {
        gl.drawBuffer(buffers[i]);
        gl.clearColor(0, 0, 0, 1);
        gl.clear(kGlColorBufferBit);
        std::vector<uint8_t> rows = EyeRows(eyes[i], left, right, w, h);
        // An eye that cannot be composed stays black, and the frame is still shown.
        if (rows.empty()) continue;
        // GL counts from the bottom: on a screen 1080 high, a placement ending at 1000 starts at
        // 80.
        gl.windowPos2i(placed.left, sh - placed.bottom);
        gl.drawPixels(w, h, kGlBgra, kGlUnsignedByte, rows.data());
    }
    SDL_GL_SwapWindow(window_);
    return true;
}

}  // namespace ov::sdl
