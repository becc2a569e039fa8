#include "platform/gdi/pixel_origin.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/text.h"

namespace ov::origin {
namespace {

// A pixmap drawn into again and again without ever being covered whole
// would otherwise collect records without end; past this many it is taken
// as its own pixels.
constexpr size_t kMaxLayers = 256;

// The newest picture's rows. Pictures are drawn and shown on the
// program's thread alone. Never destroyed: a frame may still be drawn from
// an exit handler after static destructors have run.
std::shared_ptr<const Pixmap>& Newest() {
    static auto* newest = new std::shared_ptr<const Pixmap>;
    return *newest;
}

RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

RECT Bounds(const Pixmap& pixmap) { return RECT{0, 0, pixmap.width, pixmap.height}; }

Span SpanOf(const RECT& r) { return Span{double(r.left), double(r.top), double(r.right), double(r.bottom)}; }

OriginLayer OwnPixels(const RECT& at) {
    OriginLayer layer;
    layer.at = at;
    layer.span = SpanOf(at);
    return layer;
}

// The layers a pixmap has now: its own record, or its own pixels whole.
std::vector<OriginLayer> LayersOf(const Pixmap& pixmap) {
    if (pixmap.origin) return pixmap.origin->layers;
    return {OwnPixels(Bounds(pixmap))};
}

// `layers` over `dst`, with what they hide dropped: `covered` is set whole
// by the layers from `added` on.
void Store(Pixmap& dst, std::vector<OriginLayer> layers, size_t added, const RECT& covered) {
    std::vector<OriginLayer> kept;
    kept.reserve(layers.size());
    for (size_t i = 0; i < layers.size(); ++i)
        if (i >= added || !Inside(layers[i].at, covered)) kept.push_back(std::move(layers[i]));
    const bool onlyOwnPixels =
        kept.size() == 1 && kept[0].kind == OriginLayer::Kind::Pixels && Inside(Bounds(dst), kept[0].at);
    if (kept.empty() || onlyOwnPixels || kept.size() > kMaxLayers) {
        dst.origin.reset();
        return;
    }
    auto origin = std::make_shared<PixelOrigin>();
    origin->layers = std::move(kept);
    dst.origin = std::move(origin);
}

}  // namespace

void ForgetPicture() { Newest().reset(); }

void NotePicture(Pixmap& dst, std::shared_ptr<const Pixmap> picture) {
    if (!picture) {
        dst.origin.reset();
        return;
    }
    OriginLayer layer;
    layer.kind = OriginLayer::Kind::Picture;
    layer.at = Bounds(dst);
    layer.span = SpanOf(layer.at);
    layer.source = Bounds(*picture);
    layer.picture = picture;
    Newest() = std::move(picture);
    auto origin = std::make_shared<PixelOrigin>();
    origin->layers.push_back(std::move(layer));
    dst.origin = std::move(origin);
}

void NoteStretch(const Pixmap& src, const RECT& from, Pixmap& dst, const RECT& to) {
    const RECT source = Intersect(from, Bounds(src));
    if (Empty(source) || from.right <= from.left || from.bottom <= from.top || to.right <= to.left ||
        to.bottom <= to.top)
        return;
    const double sx = double(to.right - to.left) / (from.right - from.left);
    const double sy = double(to.bottom - to.top) / (from.bottom - from.top);
    auto mapX = [&](double x) { return to.left + (x - from.left) * sx; };
    auto mapY = [&](double y) { return to.top + (y - from.top) * sy; };
    auto mapRect = [&](const RECT& r) {
        return RECT{LONG(std::lround(mapX(r.left))), LONG(std::lround(mapY(r.top))), LONG(std::lround(mapX(r.right))),
                    LONG(std::lround(mapY(r.bottom)))};
    };
    const RECT covered = Intersect(Intersect(to, Bounds(dst)), mapRect(source));
    if (Empty(covered)) return;

    // Full-colour pixels narrowed by this stretch are the picture itself.
    const bool narrowed = !src.origin && src.bpp >= 24 && dst.bpp < 24 && src.block;
    if (!src.origin && !narrowed && !dst.origin) return;
    std::vector<OriginLayer> from_layers;
    if (narrowed) {
        ForgetPicture();
        auto picture = std::make_shared<Pixmap>(src);
        picture->origin.reset();
        OriginLayer layer;
        layer.kind = OriginLayer::Kind::Picture;
        layer.at = Bounds(src);
        layer.span = SpanOf(layer.at);
        layer.source = layer.at;
        layer.picture = picture;
        Newest() = std::move(picture);
        from_layers.push_back(std::move(layer));
    } else {
        from_layers = LayersOf(src);
    }

    std::vector<OriginLayer> layers = LayersOf(dst);
    const size_t added = layers.size();
    for (OriginLayer& layer : from_layers) {
        const RECT visible = Intersect(layer.at, source);
        if (Empty(visible)) continue;
        layer.at = Intersect(mapRect(visible), covered);
        if (Empty(layer.at)) continue;
        layer.span = Span{mapX(layer.span.left), mapY(layer.span.top), mapX(layer.span.right), mapY(layer.span.bottom)};
        layers.push_back(std::move(layer));
    }
    Store(dst, std::move(layers), added, covered);
}

namespace {

// `layer` laid over dst's record, hiding what lies wholly inside `hides`.
void Append(Pixmap& dst, OriginLayer layer, const RECT& hides) {
    std::vector<OriginLayer> layers = LayersOf(dst);
    const size_t added = layers.size();
    layers.push_back(std::move(layer));
    Store(dst, std::move(layers), added, hides);
}

}  // namespace

void NoteFill(Pixmap& dst, const RECT& rect, uint32_t rgb) {
    OriginLayer layer;
    layer.kind = OriginLayer::Kind::Fill;
    layer.at = Intersect(rect, Bounds(dst));
    if (Empty(layer.at)) return;
    layer.span = SpanOf(layer.at);
    layer.rgb = rgb & 0xFFFFFF;
    const RECT hides = layer.at;
    Append(dst, std::move(layer), hides);
}

void NoteText(Pixmap& dst, int x, int y, std::string_view text, uint32_t rgb, bool opaque, uint32_t background) {
    const text::Font* font = text::DefaultFont();
    const RECT cell{x, y, LONG(x + text::TextWidth(font, text)), LONG(y + text::LineHeight(font))};
    OriginLayer layer;
    layer.kind = OriginLayer::Kind::Text;
    layer.at = Intersect(cell, Bounds(dst));
    if (Empty(layer.at)) return;
    layer.span = SpanOf(cell);
    layer.rgb = rgb & 0xFFFFFF;
    layer.text = std::string(text);
    layer.fontPixels = text::DefaultFontPixels();
    layer.opaque = opaque;
    layer.background = background & 0xFFFFFF;
    // Transparent text hides nothing whole.
    const RECT hides = opaque ? layer.at : RECT{0, 0, 0, 0};
    Append(dst, std::move(layer), hides);
}

}  // namespace ov::origin
