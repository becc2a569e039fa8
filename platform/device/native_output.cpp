#include "platform/device/native_output.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/device/frame_render.h"
#include "platform/gdi/resample.h"
#include "platform/gdi/text.h"
#include "platform/kernel/worker_pool.h"

namespace ov::screen {
namespace {

// Rows of a 1920-wide screen: a band of fewer costs less than handing it over.
constexpr int kLeastRowsPerBand = 128;

RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The largest rectangle of the shape's aspect inside `box`, centred, on
// whole pixels.
RECT Fit(double shapeWidth, double shapeHeight, const RECT& box) {
    const double bw = box.right - box.left, bh = box.bottom - box.top;
    if (shapeWidth <= 0 || shapeHeight <= 0 || bw <= 0 || bh <= 0) return box;
    double w = bw, h = bh;
    if (bw * shapeHeight <= bh * shapeWidth)
        h = std::round(shapeHeight * bw / shapeWidth);
    else
        w = std::round(shapeWidth * bh / shapeHeight);
    const LONG x = box.left + LONG((bw - w) / 2), y = box.top + LONG((bh - h) / 2);
    return RECT{x, y, x + LONG(w), y + LONG(h)};
}

// Modes in which a pixel may show either eye: each eye is drawn whole at
// the output's size and the two composed as the mode composes them.
bool MixesEyes(stereo::Mode mode) {
    return stereo::IsAnaglyph(mode) || mode == stereo::Mode::RowInterleaved ||
           mode == stereo::Mode::ColumnInterleaved || mode == stereo::Mode::Checkerboard;
}

int ViewWidth(const Frame& frame) { return frame.hasEyes() ? frame.left->width : frame.viewWidth; }
int ViewHeight(const Frame& frame) { return frame.hasEyes() ? frame.left->height : frame.viewHeight; }

// Eye view coordinates onto the output.
struct ViewMap {
    const Pixmap& view;
    RECT content;
    double x(double v) const { return content.left + v * (content.right - content.left) / std::max(view.width, 1); }
    double y(double v) const { return content.top + v * (content.bottom - content.top) / std::max(view.height, 1); }
    Span span(const Span& s) const { return Span{x(s.left), y(s.top), x(s.right), y(s.bottom)}; }
    RECT rect(const RECT& r) const {
        return RECT{LONG(std::lround(x(r.left))), LONG(std::lround(y(r.top))), LONG(std::lround(x(r.right))),
                    LONG(std::lround(y(r.bottom)))};
    }
};

void DrawText(const OriginLayer& layer, const Span& cell, const EyePlace& place, const RECT& clip, Pixmap& out) {
    const text::Font* drawn = text::DefaultFontAtPixels(layer.fontPixels);
    const int drawnHeight = std::max(1, text::LineHeight(drawn));
    // The text's size on a screen that is not squeezed.
    const int pixels = int(std::lround(layer.fontPixels * cell.height() / place.squeezeY / drawnHeight));
    const text::Font* font = text::DefaultFontAtPixels(std::max(pixels, 1));
    const int x = int(std::lround(cell.left)), y = int(std::lround(cell.top));
    if (place.squeezeX == 1 && place.squeezeY == 1) {
        text::DrawTextLineClipped(out, clip, x, y, layer.text, font, layer.rgb, layer.opaque, layer.background);
        return;
    }
    // A half format: drawn at full size over what lies beneath, then
    // squeezed as the picture is.
    const int w = text::TextWidth(font, layer.text), h = text::LineHeight(font);
    const int sw = std::max(1, int(std::lround(w * place.squeezeX))),
              sh = std::max(1, int(std::lround(h * place.squeezeY)));
    std::unique_ptr<Pixmap> full = CreatePixmap(std::max(w, 1), std::max(h, 1), 32);
    if (!full) return;
    StretchPixmap(out, x, y, sw, sh, *full, 0, 0, full->width, full->height);
    text::DrawTextLine(*full, 0, 0, layer.text, font, layer.rgb, layer.opaque, layer.background);
    std::unique_ptr<Pixmap> squeezed = CreatePixmap(sw, sh, 32);
    if (!squeezed) return;
    StretchPixmap(*full, 0, 0, full->width, full->height, *squeezed, 0, 0, sw, sh);
    const RECT to = Intersect(RECT{x, y, x + sw, y + sh}, clip);
    if (!Empty(to))
        StretchPixmap(*squeezed, to.left - x, to.top - y, to.right - to.left, to.bottom - to.top, out, to.left, to.top,
                      to.right - to.left, to.bottom - to.top);
}

// What no record describes: the view's own pixels, scaled.
void OwnPixels(const Pixmap& view, const RECT& rect, const ViewMap& map, const RECT& clip, Pixmap& out) {
    const Span span{double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
    Resample(view, rect, out, map.span(span), clip);
}

// One eye view drawn into its place: each record of where its pixels came
// from, bottom first; what none describes, from the view's own pixels.
void DrawEye(const Pixmap& view, const EyePlace& place, Pixmap& out) {
    const RECT bounds = Intersect(Intersect(place.area, place.content), RECT{0, 0, out.width, out.height});
    if (Empty(bounds)) return;
    const ViewMap map{view, place.content};
    std::vector<OriginLayer> own;
    if (!view.origin) {
        OriginLayer layer;
        layer.at = RECT{0, 0, view.width, view.height};
        layer.span = Span{0, 0, double(view.width), double(view.height)};
        own.push_back(layer);
    }
    const std::vector<OriginLayer>& layers = view.origin ? view.origin->layers : own;
    for (const OriginLayer& layer : layers) {
        const RECT at = Intersect(map.rect(layer.at), bounds);
        if (Empty(at)) continue;
        switch (layer.kind) {
        case OriginLayer::Kind::Picture:
            if (std::shared_ptr<const Pixmap> picture = layer.picture.lock()) {
                Resample(*picture, layer.source, out, map.span(layer.span), at);
                break;
            }
            OwnPixels(view, layer.at, map, at, out);
            break;
        case OriginLayer::Kind::Fill:
            FillPixmap(out, at, layer.rgb);
            break;
        case OriginLayer::Kind::Pixels:
            OwnPixels(view, layer.at, map, at, out);
            break;
        case OriginLayer::Kind::Text:
            DrawText(layer, map.span(layer.span), place, bounds, out);
            break;
        }
    }
}

// The scale of boxes and the label in an eye's area: as on a desktop of
// the area's height before any squeeze.
int OverlayScale(const EyePlace& place) {
    return DesktopScale(int(std::lround((place.area.bottom - place.area.top) / place.squeezeY)));
}

// A box's rectangle of the eye view on the output: its centre keeps its
// place relative to the centre of the eye's area.
RECT BoxOnOutput(const RECT& box, int viewWidth, int viewHeight, const EyePlace& place) {
    const int s = OverlayScale(place);
    const double kx = s * place.squeezeX, ky = s * place.squeezeY;
    const double cx =
        (place.area.left + place.area.right) / 2.0 + ((box.left + box.right) / 2.0 - viewWidth / 2.0) * kx;
    const double cy =
        (place.area.top + place.area.bottom) / 2.0 + ((box.top + box.bottom) / 2.0 - viewHeight / 2.0) * ky;
    const double w = (box.right - box.left) * kx, h = (box.bottom - box.top) * ky;
    const LONG left = LONG(std::lround(cx - w / 2)), top = LONG(std::lround(cy - h / 2));
    return RECT{left, top, left + LONG(std::lround(w)), top + LONG(std::lround(h))};
}

void DrawOverlays(const Frame& frame, const EyePlace& place, Pixmap& out) {
    const RECT clip = Intersect(place.area, RECT{0, 0, out.width, out.height});
    auto put = [&](const Pixmap& pixels, const RECT& r) {
        const RECT to = Intersect(r, clip);
        if (Empty(to)) return;
        // Clipped by hand: StretchPixmap would squeeze the whole box into
        // what is left of it.
        const double fx = double(pixels.width) / std::max<LONG>(1, r.right - r.left);
        const double fy = double(pixels.height) / std::max<LONG>(1, r.bottom - r.top);
        const int sx = int((to.left - r.left) * fx), sy = int((to.top - r.top) * fy);
        const int sw = std::max(1, int(std::lround((to.right - to.left) * fx)));
        const int sh = std::max(1, int(std::lround((to.bottom - to.top) * fy)));
        StretchPixmap(pixels, sx, sy, std::min(sw, pixels.width - sx), std::min(sh, pixels.height - sy), out, to.left,
                      to.top, to.right - to.left, to.bottom - to.top);
    };
    for (const FrameWindow& window : frame.windows)
        if (window.box && window.pixels)
            put(*window.pixels, BoxOnOutput(window.rect, ViewWidth(frame), ViewHeight(frame), place));
    const int s = OverlayScale(place);
    if (std::unique_ptr<Pixmap> label = RenderLabel(frame.label, s)) {
        const int pad = LabelPad(s);
        const LONG w = LONG(std::lround(label->width * place.squeezeX)),
                   h = LONG(std::lround(label->height * place.squeezeY));
        const LONG right = place.area.right - LONG(std::lround(pad * place.squeezeX));
        const LONG top = place.area.top + LONG(std::lround(pad * place.squeezeY));
        put(*label, RECT{right - w, top, right, top + h});
    }
}

EyePlace PlaceOf(const Frame& frame, int eye, int width, int height) {
    double w = ViewWidth(frame), h = ViewHeight(frame);
    if (frame.hasEyes()) EyeShape(eye == 0 ? *frame.left : *frame.right, &w, &h);
    return PlaceEye(frame.mode, eye, w, h, width, height);
}

// The picture moved by the depth shift inside its place: -1 for the left
// eye's place, +1 for the right's (apart), boxes staying where they are.
void ShiftContent(const Frame& frame, int side, EyePlace* place) {
    const int shift = side * stereo::DepthShiftPixels(frame.depthShift, place->area.right - place->area.left);
    place->content.left += shift;
    place->content.right += shift;
}

// An eye drawn whole on a black output of its own, boxes included unless
// they go over the mixed output instead; `side` as for ShiftContent.
std::shared_ptr<Pixmap> WholeEye(const Frame& frame, const Pixmap& view, int width, int height, bool overlays,
                                 int side) {
    std::shared_ptr<Pixmap> eye = CreatePixmap(width, height, 32);
    if (!eye) return nullptr;
    EyePlace place;
    place.area = RECT{0, 0, width, height};
    double w, h;
    EyeShape(view, &w, &h);
    place.content = Fit(w, h, place.area);
    ShiftContent(frame, side, &place);
    DrawEye(view, place, *eye);
    if (overlays) DrawOverlays(frame, place, *eye);
    return eye;
}

}  // namespace

bool ShowsNative(const Frame& frame) { return frame.native && frame.exclusive; }

void EyeShape(const Pixmap& view, double* width, double* height) {
    *width = view.width;
    *height = view.height;
    if (!view.origin) return;
    int64_t best = 0;
    for (const OriginLayer& layer : view.origin->layers) {
        if (layer.kind != OriginLayer::Kind::Picture || layer.span.width() <= 0 || layer.span.height() <= 0) continue;
        const int64_t area = int64_t(layer.at.right - layer.at.left) * (layer.at.bottom - layer.at.top);
        if (area <= best) continue;
        best = area;
        *width = view.width * (layer.source.right - layer.source.left) / layer.span.width();
        *height = view.height * (layer.source.bottom - layer.source.top) / layer.span.height();
    }
}

EyePlace PlaceEye(stereo::Mode mode, int eye, double shapeWidth, double shapeHeight, int width, int height) {
    EyePlace place;
    const RECT whole{0, 0, width, height};
    switch (mode) {
    case stereo::Mode::SideBySide:
    case stereo::Mode::HalfSideBySide: {
        const int half = width / 2;
        place.area = eye == 0 ? RECT{0, 0, half, height} : RECT{half, 0, width, height};
        break;
    }
    case stereo::Mode::TopBottom:
    case stereo::Mode::HalfTopBottom: {
        const int half = height / 2;
        place.area = eye == 0 ? RECT{0, 0, width, half} : RECT{0, half, width, height};
        break;
    }
    case stereo::Mode::FramePacking: {
        const int gap = stereo::FramePackingGap(height), band = (height - gap) / 2;
        place.area = eye == 0 ? RECT{0, 0, width, band} : RECT{0, band + gap, width, band + gap + band};
        break;
    }
    default:
        place.area = whole;
        break;
    }
    if (mode == stereo::Mode::HalfSideBySide || mode == stereo::Mode::HalfTopBottom) {
        // Placed as on the whole screen, then squeezed into the half, so
        // that the television's stretch puts both eyes on the same place.
        const RECT fit = Fit(shapeWidth, shapeHeight, whole);
        const double aw = place.area.right - place.area.left, ah = place.area.bottom - place.area.top;
        place.squeezeX = aw / std::max(width, 1);
        place.squeezeY = ah / std::max(height, 1);
        place.content = RECT{place.area.left + LONG(std::lround(fit.left * place.squeezeX)),
                             place.area.top + LONG(std::lround(fit.top * place.squeezeY)),
                             place.area.left + LONG(std::lround(fit.right * place.squeezeX)),
                             place.area.top + LONG(std::lround(fit.bottom * place.squeezeY))};
        return place;
    }
    place.content = Fit(shapeWidth, shapeHeight, place.area);
    return place;
}

void ComposeNative(const Frame& frame, Pixmap& out, int originX, int originY, int phase) {
    FillPixmap(out, RECT{0, 0, out.width, out.height}, 0x000000);
    if (!frame.hasEyes()) {
        EyePlace place;
        place.area = place.content = RECT{0, 0, out.width, out.height};
        DrawOverlays(frame, place, out);
        return;
    }
    const Pixmap* views[2] = {frame.left.get(), frame.right.get()};
    if (frame.swapEyes) std::swap(views[0], views[1]);
    if (MixesEyes(frame.mode)) {
        const bool over = stereo::IsAnaglyph(frame.mode);
        std::shared_ptr<Pixmap> left = WholeEye(frame, *views[0], out.width, out.height, !over, -1);
        std::shared_ptr<Pixmap> right = WholeEye(frame, *views[1], out.width, out.height, !over, +1);
        if (!left || !right) return;
        // Every pixel of the screen weighs both eyes' own pixels: 11 ms for
        // an anaglyph at 1920 x 1080 on one core, most of a first picture's
        // way to the screen.
        RunInBands(out.height, kLeastRowsPerBand, [&](int firstRow, int endRow) {
            stereo::ComposeRows(frame.mode, *left, *right, out, originX, originY, phase, firstRow, endRow);
        });
        if (over) {
            EyePlace place;
            place.area = place.content = RECT{0, 0, out.width, out.height};
            DrawOverlays(frame, place, out);
        }
        return;
    }
    int first = 0, last = 1;
    switch (frame.mode) {
    case stereo::Mode::FrameSequential:
        first = last = phase & 1;
        break;
    case stereo::Mode::Right:
        first = last = 1;
        break;
    case stereo::Mode::Left:
    case stereo::Mode::QuadBuffer:
    case stereo::Mode::None:
        first = last = 0;
        break;
    default:
        break;
    }
    for (int eye = first; eye <= last; ++eye) {
        // The swap exchanges the pictures, not the places.
        double w, h;
        EyeShape(*views[eye], &w, &h);
        EyePlace place = PlaceEye(frame.mode, eye, w, h, out.width, out.height);
        ShiftContent(frame, eye == 0 ? -1 : +1, &place);
        DrawEye(*views[eye], place, out);
        DrawOverlays(frame, place, out);
    }
}

bool NativeEyeViews(const Frame& frame, int width, int height, std::shared_ptr<const Pixmap>* left,
                    std::shared_ptr<const Pixmap>* right) {
    if (!frame.hasEyes()) return false;
    // The frame's swap puts the left view in the right eye's place.
    *left = WholeEye(frame, *frame.left, width, height, true, frame.swapEyes ? +1 : -1);
    *right = WholeEye(frame, *frame.right, width, height, true, frame.swapEyes ? -1 : +1);
    return *left && *right;
}

POINT NativeOutputToView(const Frame& frame, int width, int height, int x, int y) {
    EyePlace place = PlaceOf(frame, 0, width, height);
    if (frame.hasEyes() && !MixesEyes(frame.mode)) {
        const EyePlace other = PlaceOf(frame, 1, width, height);
        if (x >= other.area.left && x < other.area.right && y >= other.area.top && y < other.area.bottom) place = other;
    } else {
        place.area = RECT{0, 0, width, height};
        place.squeezeX = place.squeezeY = 1;
    }
    const int s = OverlayScale(place);
    const int vw = ViewWidth(frame), vh = ViewHeight(frame);
    const double vx = vw / 2.0 + (x + 0.5 - (place.area.left + place.area.right) / 2.0) / (s * place.squeezeX);
    const double vy = vh / 2.0 + (y + 0.5 - (place.area.top + place.area.bottom) / 2.0) / (s * place.squeezeY);
    return POINT{LONG(std::clamp(std::floor(vx), 0.0, double(std::max(vw - 1, 0)))),
                 LONG(std::clamp(std::floor(vy), 0.0, double(std::max(vh - 1, 0))))};
}

}  // namespace ov::screen
