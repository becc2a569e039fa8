// GDI's handle table: every DC, bitmap, brush, palette and font handle the
// layer gives out, validated on every use.
#ifndef PLATFORM_GDI_GDI_OBJECTS_H
#define PLATFORM_GDI_GDI_OBJECTS_H

#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/pixmap.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/win32.h"

namespace ov::gdi {

enum class Kind { Dc, Bitmap, Brush, Palette, Font };

struct BitmapObject {
    std::unique_ptr<Pixmap> pixels;
    bool dibSection = false;
    HDC selectedInto = nullptr;
};

struct BrushObject {
    COLORREF color = 0;
    bool hollow = false;
};

struct PaletteObject {
    std::vector<PALETTEENTRY> entries;
};

enum class DcKind { Screen, Window, Memory, Target };

struct DcObject {
    DcKind kind = DcKind::Memory;
    HWND window = nullptr;
    Pixmap* target = nullptr;  // screen, window and target DCs
    PixelsUse beforeUse;       // target DCs: the owner's, or empty
    HBITMAP bitmap = nullptr;  // memory DCs: the selected bitmap
    HBRUSH brush = nullptr;
    HPALETTE palette = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int pixelsTaken = 0;  // how often DcPixels has handed out its pixels
};

DcObject* FindDc(HDC dc);
BitmapObject* FindBitmap(HBITMAP bitmap);
BrushObject* FindBrush(HBRUSH brush);
PaletteObject* FindPalette(HPALETTE palette);

// The 1x1 monochrome bitmap every new memory DC starts with.
HBITMAP DefaultBitmap();

// The format (bpp, masks, palette; no pixels) a bitmap compatible with the
// DC gets: the screen's current format for the screen DC and for a null DC.
Pixmap CompatibleFormat(HDC dc);

// The screen's current format: RGB565 while a 16-bit display mode is set,
// else XRGB8888.
Pixmap ScreenFormat();

}  // namespace ov::gdi

#endif
