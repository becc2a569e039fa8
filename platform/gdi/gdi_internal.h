// What the rest of the layer needs from GDI's object table.
#ifndef PLATFORM_GDI_GDI_INTERNAL_H
#define PLATFORM_GDI_GDI_INTERNAL_H

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/gdi/pixmap.h"
#include "platform/win32.h"

namespace ov::gdi {

// Called before each use of a target DC's pixels: with the rectangle inside
// them that a write is about to set every pixel of (DcPixelsToOverwrite), or
// with null for any other use, a read or a write that may set only some.
using PixelsUse = std::function<void(const RECT* overwritten)>;

// A DC that draws straight into `target` (a DirectDraw surface or a window's
// backing store). The pixmap, and what `beforeUse` touches, outlive the DC;
// DeleteDC ends it.
HDC CreateTargetDC(Pixmap* target, PixelsUse beforeUse = nullptr);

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
// As DcPixels, for a caller that is about to set every pixel of `rect`; the
// target's owner is told of the rectangle where it lies inside the pixels.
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
