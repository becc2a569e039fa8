#include "platform/device/sdl/vsync_output.h"

#include "platform/device/sdl/gl_window.h"
#include "platform/device/sdl/x_connection.h"

namespace ov::sdl {
namespace {

// Presents counted before their pace is judged, and the least share of the
// refresh period each must take on average to count as held to the blank.
constexpr int kJudgedPresents = 30;
constexpr double kLeastShare = 0.5;

}  // namespace

VsyncOutput::~VsyncOutput() { hide(); }

bool VsyncOutput::open(const RECT& screen, int refreshHz) {
    if (window_) return true;
    if (refused_) return false;
    if (!OpenGlWindow(screen, false, SDL_WINDOW_HIDDEN, &window_, &context_) || SDL_GL_SetSwapInterval(1) != 0) {
        // No swap interval: no blank to wait for, now or later.
        CloseGlWindow(&window_, &context_);
        refused_ = true;
        return false;
    }
    period_ = 1.0 / (refreshHz > 0 ? refreshHz : 60);
    presents_ = 0;
    AskForFullScreen(window_);
    SDL_ShowWindow(window_);
    source_ = GlxRefreshSource(window_);
    return true;
}

void VsyncOutput::hide() {
    source_.reset();
    CloseGlWindow(&window_, &context_);
}

bool VsyncOutput::present(const Pixmap& frame, const RECT& screen, const RECT& placed) {
    if (!window_ || frame.bpp != 32 || frame.stride % 4 != 0) return false;
    SDL_GL_MakeCurrent(window_, context_);
    const GlCalls& gl = *LoadGlCalls();
    const int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
    gl.viewport(0, 0, sw, sh);
    gl.drawBuffer(0x0405);  // the back buffer
    gl.clearColor(0, 0, 0, 1);
    gl.clear(kGlColorBufferBit);
    // Rows top-down as the pixmap keeps them: drawn from the top edge down.
    gl.pixelStorei(kGlUnpackRowLength, int(frame.stride / 4));
    gl.pixelZoom(1, -1);
    gl.windowPos2i(placed.left, sh - placed.top);
    gl.drawPixels(frame.width, frame.height, kGlBgra, kGlUnsignedByte, frame.bits);
    SDL_GL_SwapWindow(window_);
    const auto now = std::chrono::steady_clock::now();
    if (presents_ == 0) firstPresent_ = now;
    if (++presents_ == kJudgedPresents + 1) {
        const double each = std::chrono::duration<double>(now - firstPresent_).count() / kJudgedPresents;
        if (each < kLeastShare * period_) {
            // The swaps do not wait: a software GL, or a driver that ignores
            // the interval.
            hide();
            refused_ = true;
            return false;
        }
    }
    return true;
}

}  // namespace ov::sdl
