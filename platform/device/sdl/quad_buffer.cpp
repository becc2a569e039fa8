#include "platform/device/sdl/quad_buffer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/device/sdl/pinned_libraries.h"
#include "platform/device/sdl/x_connection.h"
#include "platform/stereo/stereo.h"

namespace ov::sdl {
namespace {

// The few GL 1.4 entry points the output needs, fetched through SDL so that
// the layer links no GL library of its own.
constexpr unsigned kBackLeft = 0x0402;
constexpr unsigned kBackRight = 0x0403;
constexpr unsigned kColorBufferBit = 0x4000;
constexpr unsigned kBgra = 0x80E1;
constexpr unsigned kUnsignedByte = 0x1401;

struct GlCalls {
    void (*drawBuffer)(unsigned) = nullptr;
    void (*clearColor)(float, float, float, float) = nullptr;
    void (*clear)(unsigned) = nullptr;
    void (*viewport)(int, int, int, int) = nullptr;
    void (*windowPos2i)(int, int) = nullptr;
    void (*drawPixels)(int, int, unsigned, unsigned, const void*) = nullptr;

    bool load() {
        drawBuffer = reinterpret_cast<decltype(drawBuffer)>(SDL_GL_GetProcAddress("glDrawBuffer"));
        clearColor = reinterpret_cast<decltype(clearColor)>(SDL_GL_GetProcAddress("glClearColor"));
        clear = reinterpret_cast<decltype(clear)>(SDL_GL_GetProcAddress("glClear"));
        viewport = reinterpret_cast<decltype(viewport)>(SDL_GL_GetProcAddress("glViewport"));
        windowPos2i = reinterpret_cast<decltype(windowPos2i)>(SDL_GL_GetProcAddress("glWindowPos2i"));
        drawPixels = reinterpret_cast<decltype(drawPixels)>(SDL_GL_GetProcAddress("glDrawPixels"));
        return drawBuffer && clearColor && clear && viewport && windowPos2i && drawPixels;
    }
};

GlCalls g_gl;

// A stereo visual exists when a window and context asked for one get it.
bool OpenStereoWindow(const RECT& rect, Uint32 extraFlags, SDL_Window** window, SDL_GLContext* context) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_STEREO, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    *window = SDL_CreateWindow("", rect.left, rect.top, w > 0 ? w : 1, h > 0 ? h : 1,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | extraFlags);
    SDL_GL_ResetAttributes();
    if (!*window) {
        PinLoadedLibraries();
        return false;
    }
    *context = SDL_GL_CreateContext(*window);
    PinLoadedLibraries();
    int stereo = 0;
    if (!*context || SDL_GL_GetAttribute(SDL_GL_STEREO, &stereo) != 0 || !stereo || !g_gl.load()) {
        if (*context) SDL_GL_DeleteContext(*context);
        SDL_DestroyWindow(*window);
        *window = nullptr;
        *context = nullptr;
        return false;
    }
    return true;
}

// One eye, composed at its placement, rows bottom-up as GL reads them.
std::vector<uint8_t> EyeRows(stereo::Mode eye, const Pixmap& left, const Pixmap& right, int w, int h) {
    std::unique_ptr<Pixmap> out = CreatePixmap(w, h, 32);
    if (!out) return {};
    stereo::Compose(eye, left, right, *out);
    std::vector<uint8_t> rows(size_t(w) * 4 * size_t(h));
    for (int y = 0; y < h; ++y) std::memcpy(&rows[size_t(h - 1 - y) * w * 4], out->row(y), size_t(w) * 4);
    return rows;
}

}  // namespace

QuadBufferOutput::~QuadBufferOutput() { hide(); }

bool QuadBufferOutput::available() {
    if (probed_) return available_;
    probed_ = true;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    available_ = OpenStereoWindow(RECT{0, 0, 16, 16}, SDL_WINDOW_HIDDEN, &window, &context);
    if (available_) {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
    }
    return available_;
}

bool QuadBufferOutput::open(const RECT& screen) {
    if (window_) return true;
    if (!OpenStereoWindow(screen, SDL_WINDOW_HIDDEN, &window_, &context_)) return false;
    AskForFullScreen(window_);
    SDL_ShowWindow(window_);
    return true;
}

void QuadBufferOutput::hide() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
}

bool QuadBufferOutput::present(const Pixmap& left, const Pixmap& right, const RECT& screen, const RECT& placed) {
    if (!available() || !open(screen)) return false;
    SDL_GL_MakeCurrent(window_, context_);
    const int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
    const int w = placed.right - placed.left, h = placed.bottom - placed.top;
    g_gl.viewport(0, 0, sw, sh);
    const stereo::Mode eyes[2] = {stereo::Mode::Left, stereo::Mode::Right};
    const unsigned buffers[2] = {kBackLeft, kBackRight};
    for (int i = 0; i < 2; ++i) {
        g_gl.drawBuffer(buffers[i]);
        g_gl.clearColor(0, 0, 0, 1);
        g_gl.clear(kColorBufferBit);
        std::vector<uint8_t> rows = EyeRows(eyes[i], left, right, w, h);
        if (rows.empty()) continue;
        g_gl.windowPos2i(placed.left, sh - placed.bottom);
        g_gl.drawPixels(w, h, kBgra, kUnsignedByte, rows.data());
    }
    SDL_GL_SwapWindow(window_);
    return true;
}

}  // namespace ov::sdl
