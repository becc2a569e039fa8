#include "platform/device/frame_render.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/device/native_output.h"
#include "platform/device/screen_mode.h"
#include "platform/gdi/pixel_heap.h"
#include "platform/gdi/text.h"

namespace ov::screen {
namespace {

// The stereo driver's label, in the eye view's own pixels (640 x 480 for
// the viewer): the output's scaling then scales it with the picture.
constexpr int kLabelPoints = 14;
constexpr int kLabelPad = 6;

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The anaglyph modes mix both eyes into each pixel's colour: a box drawn
// into both eyes would come out tinted, so it goes over the composed output
// as it would over a plain picture. In every other mode a pixel shows one
// eye, and a box drawn into both lands whole in each eye's own place.
bool OverlaysGoOverOutput(stereo::Mode mode) { return stereo::IsAnaglyph(mode); }

struct Overlay {
    RECT rect;  // eye view coordinates
    const Pixmap* pixels;
};

}  // namespace

int LabelPad(int scale) { return kLabelPad * scale; }

std::unique_ptr<Pixmap> RenderLabel(const std::string& text, int scale) {
    // No font is looked up (and loaded) for the frames that have no label.
    if (text.empty()) return nullptr;
    const text::Font* font = text::FindFont("MS Sans Serif", kLabelPoints * scale, true);
    if (!font) return nullptr;
    const int pad = kLabelPad * scale;
    std::unique_ptr<Pixmap> label =
        CreatePixmap(text::TextWidth(font, text) + 2 * pad, text::LineHeight(font) + 2 * pad, 32);
    if (!label) return nullptr;
    text::DrawTextLineClipped(*label, RECT{0, 0, label->width, label->height}, pad, pad, text, font, 0xFFFF00, false,
                              0);
    return label;
}

namespace {

// The top-right corner: the program's own overlay uses the top-left.
RECT LabelRect(const Pixmap& label, int screenWidth, int scale) {
    const int pad = kLabelPad * scale;
    return RECT{screenWidth - label.width - pad, pad, screenWidth - pad, pad + label.height};
}

void Place(const Pixmap& pixels, Pixmap& target, const RECT& r) {
    StretchPixmap(pixels, 0, 0, pixels.width, pixels.height, target, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

RECT Scaled(const RECT& r, int fromW, int fromH, int toW, int toH) {
    auto map = [](LONG v, int from, int to) { return LONG(int64_t(v) * to / std::max(from, 1)); };
    return RECT{map(r.left, fromW, toW), map(r.top, fromH, toH), map(r.right, fromW, toW), map(r.bottom, fromH, toH)};
}

// The eye views moved apart by the depth shift (what a move uncovers is
// black), with the overlays drawn into each where they stay; the frame's
// own views when there is nothing to do.
void ViewsWithOverlays(const Frame& frame, const std::vector<Overlay>& overlays, std::shared_ptr<const Pixmap>* left,
                       std::shared_ptr<const Pixmap>* right) {
    *left = frame.left;
    *right = frame.right;
    const int shift = stereo::DepthShiftPixels(frame.depthShift, frame.left->width);
    if (overlays.empty() && shift == 0) return;
    // `dx`: where the view's picture moves; the places stay the eyes'.
    auto draw = [&](const std::shared_ptr<const Pixmap>& view, int dx) -> std::shared_ptr<const Pixmap> {
        std::shared_ptr<Pixmap> copy = CreatePixmap(view->width, view->height, 32);  // black
        if (!copy) return view;
        const int from = std::max(0, -dx), to = std::max(0, dx), w = view->width - std::abs(dx);
        if (w > 0) StretchPixmap(*view, from, 0, w, view->height, *copy, to, 0, w, view->height);
        for (const Overlay& overlay : overlays) Place(*overlay.pixels, *copy, overlay.rect);
        return copy;
    };
    // The left eye's place shows the left view unless the frame swaps them;
    // apart is the left eye's picture to the left.
    *left = draw(frame.left, frame.swapEyes ? shift : -shift);
    *right = draw(frame.right, frame.swapEyes ? -shift : shift);
}

// What lies over the eye views: the boxes and dialogs, then the label
// (kept alive in `label`).
std::vector<Overlay> Overlays(const Frame& frame, int viewWidth, std::unique_ptr<Pixmap>* label) {
    std::vector<Overlay> overlays;
    for (const FrameWindow& window : frame.windows)
        if (window.box && window.pixels) overlays.push_back(Overlay{window.rect, window.pixels.get()});
    *label = RenderLabel(frame.label, 1);
    if (*label) overlays.push_back(Overlay{LabelRect(**label, viewWidth, 1), label->get()});
    return overlays;
}

}  // namespace

int DesktopScale(int desktopHeight) { return std::max(1, (desktopHeight + 540) / 1080); }

void NaturalOutputSize(const Frame& frame, int* width, int* height) {
    if (ShowsNative(frame)) {
        // The screen itself is the output.
        const ScreenMode desktop = DesktopMode();
        *width = desktop.width;
        *height = desktop.height;
        return;
    }
    if (!frame.hasEyes()) {
        *width = frame.viewWidth;
        *height = frame.viewHeight;
        return;
    }
    if (stereo::FillsScreen(frame.mode)) {
        // What the screen receives: a television stretches the halves
        // itself, and frame packing is a signal of the screen's size.
        const ScreenMode desktop = DesktopMode();
        *width = desktop.width;
        *height = desktop.height;
        return;
    }
    stereo::OutputSize(frame.mode, frame.left->width, frame.left->height, width, height);
}

bool EyeViews(const Frame& frame, std::shared_ptr<const Pixmap>* left, std::shared_ptr<const Pixmap>* right) {
    if (!frame.hasEyes()) return false;
    if (ShowsNative(frame)) {
        const ScreenMode desktop = DesktopMode();
        return NativeEyeViews(frame, desktop.width, desktop.height, left, right);
    }
    std::unique_ptr<Pixmap> label;
    ViewsWithOverlays(frame, Overlays(frame, frame.left->width, &label), left, right);
    return true;
}

bool ComposeOutput(const Frame& frame, Pixmap& out, int originX, int originY, int phase, int boxScale) {
    if (ShowsNative(frame)) {
        const bool xrgb = out.bpp == 32 && (out.masks[0] == 0 || out.masks[0] == kXrgb8888Masks[0]) &&
                          (out.masks[2] == 0 || out.masks[2] == kXrgb8888Masks[2]);
        if (xrgb) {
            ComposeNative(frame, out, originX, originY, phase);
        } else if (std::unique_ptr<Pixmap> composed = CreatePixmapForOverwrite(out.width, out.height, 32)) {
            ComposeNative(frame, *composed, originX, originY, phase);
            StretchPixmap(*composed, 0, 0, out.width, out.height, out, 0, 0, out.width, out.height);
        }
        return frame.hasEyes();
    }
    const int viewW = frame.hasEyes() ? frame.left->width : frame.viewWidth;
    const int viewH = frame.hasEyes() ? frame.left->height : frame.viewHeight;
    std::unique_ptr<Pixmap> label;
    const std::vector<Overlay> overlays = Overlays(frame, viewW, &label);

    // Without a stereo chain the display mode's screen is black, and what
    // the layer draws lies on it as on a plain picture.
    const bool over = !frame.hasEyes() || OverlaysGoOverOutput(frame.mode);
    if (frame.hasEyes()) {
        std::shared_ptr<const Pixmap> left, right;
        ViewsWithOverlays(frame, over ? std::vector<Overlay>() : overlays, &left, &right);
        const bool exchange = frame.swapEyes;
        stereo::Compose(frame.mode, exchange ? *right : *left, exchange ? *left : *right, out, originX, originY, phase);
    } else {
        FillPixmap(out, RECT{0, 0, out.width, out.height}, 0x000000);
    }
    const int scale = frame.displayModeSet ? 1 : (boxScale > 0 ? boxScale : DesktopScale(viewH));
    if (over)
        for (const Overlay& overlay : overlays)
            Place(*overlay.pixels, out,
                  Scaled(ScaledBoxRect(overlay.rect, scale, viewW, viewH), viewW, viewH, out.width, out.height));
    return frame.hasEyes();
}

RECT ScaledBoxRect(const RECT& rect, int scale, int screenWidth, int screenHeight) {
    if (scale <= 1) return rect;
    const LONG w = (rect.right - rect.left) * scale, h = (rect.bottom - rect.top) * scale;
    LONG left = (rect.left + rect.right) / 2 - w / 2, top = (rect.top + rect.bottom) / 2 - h / 2;
    if (w <= screenWidth) left = std::clamp<LONG>(left, 0, screenWidth - w);
    if (h <= screenHeight) top = std::clamp<LONG>(top, 0, screenHeight - h);
    return RECT{left, top, left + w, top + h};
}

std::unique_ptr<Pixmap> RenderScreen(const Frame& frame, int phase, bool withBoxes, int boxScale) {
    if (frame.exclusive) {
        int width = 0, height = 0;
        NaturalOutputSize(frame, &width, &height);
        std::unique_ptr<Pixmap> out = CreatePixmap(std::max(width, 1), std::max(height, 1), 32);  // black
        if (out) ComposeOutput(frame, *out, 0, 0, phase, boxScale);
        return out;
    }
    std::unique_ptr<Pixmap> out = CreatePixmap(std::max(frame.viewWidth, 1), std::max(frame.viewHeight, 1), 32);
    if (!out) return nullptr;
    FillPixmap(*out, RECT{0, 0, out->width, out->height}, kDesktopColor);
    const int scale = DesktopScale(out->height);
    if (boxScale <= 0) boxScale = scale;
    for (const FrameWindow& window : frame.windows) {
        if (!window.pixels || (window.box && !withBoxes) || Empty(window.rect)) continue;
        Place(*window.pixels, *out,
              window.box ? ScaledBoxRect(window.rect, boxScale, out->width, out->height) : window.rect);
    }
    if (std::unique_ptr<Pixmap> label = RenderLabel(frame.label, scale))
        Place(*label, *out, LabelRect(*label, out->width, scale));
    return out;
}

POINT OutputToView(const Frame& frame, int outWidth, int outHeight, int x, int y) {
    if (ShowsNative(frame)) return NativeOutputToView(frame, outWidth, outHeight, x, y);
    const int viewW = frame.hasEyes() ? frame.left->width : frame.viewWidth;
    const int viewH = frame.hasEyes() ? frame.left->height : frame.viewHeight;
    outWidth = std::max(outWidth, 1);
    outHeight = std::max(outHeight, 1);
    RECT area{0, 0, outWidth, outHeight};
    // Where the output holds each eye in a place of its own, a point in
    // either place means the same place of the view; a point outside both
    // belongs to the nearer edge of the first eye's.
    switch (frame.hasEyes() ? frame.mode : stereo::Mode::None) {
    case stereo::Mode::SideBySide:
    case stereo::Mode::HalfSideBySide:
    case stereo::Mode::TopBottom:
    case stereo::Mode::HalfTopBottom:
    case stereo::Mode::FramePacking: {
        RECT left, right;
        stereo::PlaceEyes(frame.mode, viewW, viewH, outWidth, outHeight, &left, &right);
        const bool inRight = x >= right.left && x < right.right && y >= right.top && y < right.bottom;
        area = inRight ? right : left;
        break;
    }
    default:
        break;
    }
    const int spanW = std::max<int>(area.right - area.left, 1), spanH = std::max<int>(area.bottom - area.top, 1);
    const int64_t dx = std::clamp<int64_t>(x - area.left, 0, spanW - 1);
    const int64_t dy = std::clamp<int64_t>(y - area.top, 0, spanH - 1);
    return POINT{LONG((2 * dx + 1) * viewW / (2 * spanW)), LONG((2 * dy + 1) * viewH / (2 * spanH))};
}

}  // namespace ov::screen
