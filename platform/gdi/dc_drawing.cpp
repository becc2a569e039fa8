// Drawing between DCs: blits, rectangle fills and pixel reads.
#include <cstdint>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_origin.h"

using namespace ov::gdi;

namespace {

uint32_t ToRgb(COLORREF color) {
    return uint32_t(GetRValue(color)) << 16 | uint32_t(GetGValue(color)) << 8 | GetBValue(color);
}

}  // namespace

extern "C" {

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop) {
    if (rop != SRCCOPY) return FALSE;
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
    // The source first: its owner hears of the read before the write, also
    // where source and destination are one surface.
    ov::Pixmap* from = DcPixels(src);
    if (!from) return FALSE;
    // A stretch from a source rectangle that lies inside its pixmap sets
    // every pixel of the destination rectangle it is not clipped away from.
    const bool sourceInside = int64_t(x) + width <= INT32_MAX && int64_t(y) + height <= INT32_MAX && srcWidth > 0 &&
                              srcHeight > 0 && srcX >= 0 && srcY >= 0 && srcWidth <= from->width - srcX &&
                              srcHeight <= from->height - srcY;
    ov::Pixmap* to = sourceInside ? DcPixelsToOverwrite(dest, RECT{x, y, x + width, y + height}) : DcPixels(dest);
    if (!to) return FALSE;
    ov::StretchPixmap(*from, srcX, srcY, srcWidth, srcHeight, *to, x, y, width, height);
    ov::origin::NoteStretch(*from, RECT{srcX, srcY, srcX + srcWidth, srcY + srcHeight}, *to,
                            RECT{x, y, x + width, y + height});
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect || !FindDc(dc)) return 0;
    BrushObject* object = FindBrush(brush);
    if (!object) return 0;
    ov::Pixmap* pixels = DcPixels(dc);
    if (pixels && !object->hollow) {
        ov::FillPixmap(*pixels, *rect, ToRgb(object->color));
        ov::origin::NoteFill(*pixels, *rect, ToRgb(object->color));
    }
    return 1;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    ov::Pixmap* pixels = DcPixels(dc);
    if (!pixels || x < 0 || y < 0 || x >= pixels->width || y >= pixels->height) return CLR_INVALID;
    uint32_t rgb = ov::ReadRgb(*pixels, x, y);
    return RGB(rgb >> 16, rgb >> 8, rgb);
}

}  // extern "C"
