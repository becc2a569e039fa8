// Where a pixmap's pixels came from: the full-colour rows a bitmap was
// narrowed from, fills and text, each with the rectangle it covers. A
// screen of another resolution draws these again at its own scale instead
// of scaling the narrowed pixels; what no record describes is taken from
// the pixmap's own pixels. Records are never changed once made: a pixmap
// that is drawn into gets a new list, so a frame that shares the old one
// keeps what it saw.
#ifndef PLATFORM_GDI_PIXEL_ORIGIN_H
#define PLATFORM_GDI_PIXEL_ORIGIN_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/pixmap.h"

namespace ov {

// Where a drawing lies in a pixmap's pixel coordinates, before clipping: a
// stretch may leave its edges between pixels.
struct Span {
    double left = 0, top = 0, right = 0, bottom = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

struct OriginLayer {
    enum class Kind { Pixels, Picture, Fill, Text };
    Kind kind = Kind::Pixels;
    // The pixels of the pixmap this layer sets, inside the pixmap.
    RECT at{0, 0, 0, 0};
    // Picture: `source` of `picture` lies over `span`. Text: the text cell.
    Span span;
    // Only the newest picture's rows are kept (one full-colour copy at a
    // time): a record of an older one finds them gone, and its pixels are
    // then the pixmap's own.
    std::weak_ptr<const Pixmap> picture;
    RECT source{0, 0, 0, 0};
    // Fill: the colour; Text: the text's colour (0x00RRGGBB).
    uint32_t rgb = 0;
    // Text in the default font at `fontPixels`, the cell filled with
    // `background` first when opaque.
    std::string text;
    int fontPixels = 0;
    bool opaque = false;
    uint32_t background = 0;
};

// Bottom first: a later layer lies over the earlier ones.
struct PixelOrigin {
    std::vector<OriginLayer> layers;
};

namespace origin {

// The whole of `dst` now shows `picture` (the full-colour rows it was
// converted from), which becomes the newest picture.
void NotePicture(Pixmap& dst, std::shared_ptr<const Pixmap> picture);
// Lets go of the newest picture's rows: called before a new picture's are
// made, so that two are never held at once.
void ForgetPicture();
// src's rectangle was stretched onto dst's (both as the caller gave them;
// clipped here as the stretch clips them).
void NoteStretch(const Pixmap& src, const RECT& from, Pixmap& dst, const RECT& to);
void NoteFill(Pixmap& dst, const RECT& rect, uint32_t rgb);
void NoteText(Pixmap& dst, int x, int y, std::string_view text, uint32_t rgb, bool opaque, uint32_t background);

}  // namespace origin
}  // namespace ov

#endif
