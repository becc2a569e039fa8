// What the rest of the layer needs from GDI's object table.
#ifndef PLATFORM_GDI_GDI_INTERNAL_H
#define PLATFORM_GDI_GDI_INTERNAL_H

#include <cstddef>
#include <memory>

#include "platform/gdi/deferred_clear.h"
#include "platform/gdi/pixmap.h"
#include "platform/win32.h"

namespace ov::gdi {

// A DC that draws straight into `target` (a DirectDraw surface or a window's
// backing store). The pixmap outlives the DC; DeleteDC ends it. `clear`,
// when given, is the target's clearing still to be done, which outlives the
// DC too: every use of the DC's pixels settles it first, but for a blit that
// covers its whole rectangle (DcPixelsToOverwrite).
HDC CreateTargetDC(Pixmap* target, DeferredClear* clear = nullptr);

// Set by the window manager: the backing store that GetDC(window) draws
// into, or null for a window without one. Without a provider GetDC of a
// window fails.
void SetWindowPixelsProvider(Pixmap* (*provider)(HWND window));

// The pixels a DC draws into: its target, or the bitmap selected into a
// memory DC; null for a memory DC without a bitmap or an unknown handle.
Pixmap* DcPixels(HDC dc);
// How often DcPixels has handed out the DC's pixels: each time something
// may have drawn through it, or read them.
int DcPixelsTaken(HDC dc);
// As DcPixels, for a caller that is about to set every pixel of `rect`: a
// clearing still to be done leaves those out where the rectangle lies inside
// the pixels, and is settled first where it does not.
Pixmap* DcPixelsToOverwrite(HDC dc, const RECT& rect);

// The text attributes of a DC, for TextOutA.
struct TextAttributes {
    COLORREF textColor;
    COLORREF bkColor;
    int bkMode;  // OPAQUE or TRANSPARENT
};
bool DcTextAttributes(HDC dc, TextAttributes* attributes);

// A bitmap object that owns the given pixels (a DIB section when
// dibSection, else a device-dependent bitmap); null when pixels is null.
HBITMAP CreateBitmapObject(std::unique_ptr<Pixmap> pixels, bool dibSection);
Pixmap* BitmapPixels(HBITMAP bitmap);

// A BMP held in memory as a file (with BITMAPFILEHEADER) or as a packed DIB
// (a bitmap resource), decoded into a DIB section in its own format; null
// when malformed. Never reads outside [data, data + size).
HBITMAP LoadDibSection(const uint8_t* data, size_t size, bool hasFileHeader);

bool BrushColor(HBRUSH brush, COLORREF* color);

// Bitmaps, palettes, brushes and DCs alive now (stock objects excluded), for
// leak checks in tests.
size_t LiveObjectCount();

}  // namespace ov::gdi

#endif
