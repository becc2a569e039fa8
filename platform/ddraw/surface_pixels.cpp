// Pixel storage of surfaces in the display's format, and raw colour fills.
#include <algorithm>
#include <cstring>

#include "platform/ddraw/ddraw_objects.h"
#include "platform/gdi/pixel_heap.h"

namespace ov::ddraw {

std::unique_ptr<Pixmap> CreateSurfacePixels(uint64_t width, uint64_t height, int bpp, SurfaceStorage storage) {
    if (width == 0 || height == 0) return nullptr;
    // Computed in 64 bits before anything is narrowed to int: a huge
    // description is an allocation failure, never a wrapped size.
    const uint64_t stride = (width * uint64_t(bpp) + 31) / 32 * 4;
    if (width > kMaxPixelBytes || stride > kMaxPixelBytes || height > kMaxPixelBytes / stride) return nullptr;
    std::unique_ptr<Pixmap> pixels;
    switch (storage) {
    case SurfaceStorage::Zeroed:
        pixels = CreatePixmap(int(width), int(height), bpp);
        break;
    case SurfaceStorage::ForOverwrite:
        pixels = CreatePixmapForOverwrite(int(width), int(height), bpp);
        break;
    case SurfaceStorage::WrittenSoon:
        pixels = CreatePixmapWrittenSoon(int(width), int(height), bpp);
        break;
    }
    if (pixels && bpp == 8) {
        // An 8-bit display without a palette of the program's: a fixed
        // 3-3-2 colour cube, so that every index means a colour.
        pixels->palette.resize(256);
        for (int i = 0; i < 256; ++i) {
            RGBQUAD& entry = pixels->palette[i];
            entry.rgbRed = BYTE(((i >> 5) & 7) * 255 / 7);
            entry.rgbGreen = BYTE(((i >> 2) & 7) * 255 / 7);
            entry.rgbBlue = BYTE((i & 3) * 255 / 3);
            entry.rgbReserved = 0;
        }
    }
    return pixels;
}

void FillWithPixelValue(Pixmap& pixmap, const RECT& rect, uint32_t value) {
    const int left = std::max<LONG>(rect.left, 0), right = std::min<LONG>(rect.right, pixmap.width);
    const int top = std::max<LONG>(rect.top, 0), bottom = std::min<LONG>(rect.bottom, pixmap.height);
    if (left >= right || top >= bottom) return;
    for (int y = top; y < bottom; ++y) {
        uint8_t* row = pixmap.row(y);
        switch (pixmap.bpp) {
        case 8:
            std::memset(row + left, int(value & 0xFF), size_t(right - left));
            break;
        case 16:
            std::fill(reinterpret_cast<uint16_t*>(row) + left, reinterpret_cast<uint16_t*>(row) + right,
                      uint16_t(value));
            break;
        case 24:
            for (int x = left; x < right; ++x) {
                row[x * 3] = uint8_t(value);
                row[x * 3 + 1] = uint8_t(value >> 8);
                row[x * 3 + 2] = uint8_t(value >> 16);
            }
            break;
        case 32:
            std::fill(reinterpret_cast<uint32_t*>(row) + left, reinterpret_cast<uint32_t*>(row) + right, value);
            break;
        default:
            break;
        }
    }
}

}  // namespace ov::ddraw
