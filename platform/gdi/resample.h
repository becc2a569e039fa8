// A picture drawn at another size with a real filter: Lanczos-3 widened to
// the source's pixel spacing when shrinking, so that fine detail averages
// out rather than aliasing; Catmull-Rom when enlarging. Works on the sRGB
// values as stored, as picture tools resize by default.
#ifndef PLATFORM_GDI_RESAMPLE_H
#define PLATFORM_GDI_RESAMPLE_H

#include "platform/gdi/pixel_origin.h"
#include "platform/gdi/pixmap.h"

namespace ov {

// Draws `from` (inside src, any format) scaled onto `to` of dst (32-bit
// XRGB; `to` may lie partly outside it and its edges between pixels),
// setting only the pixels inside `clip`. A rectangle of the same size on
// whole pixels is copied as it is.
void Resample(const Pixmap& src, const RECT& from, Pixmap& dst, const Span& to, const RECT& clip);

}  // namespace ov

#endif
