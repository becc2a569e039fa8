// Pixel storage shared by device-dependent bitmaps, DIB sections, DirectDraw
// surfaces, window backing stores and captures. Rows are always top-down.
#ifndef PLATFORM_GDI_PIXMAP_H
#define PLATFORM_GDI_PIXMAP_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32.h"

namespace ov {

struct PixelOrigin;

// Largest pixel block the layer hands out; larger pictures are refused as an
// allocation failure would be.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 30;

constexpr uint32_t kRgb565Masks[3] = {0xF800, 0x07E0, 0x001F};
constexpr uint32_t kRgb555Masks[3] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t kXrgb8888Masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};

struct Pixmap {
    int width = 0;
    int height = 0;
    int bpp = 32;                   // 1, 4, 8 (indexed), 16, 24 (B, G, R bytes), 32
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue masks for 16 and 32 bits
    std::vector<RGBQUAD> palette;   // indexed formats only
    size_t stride = 0;              // bytes per row, a multiple of 4
    uint8_t* bits = nullptr;        // height * stride bytes, owned through `block`
    std::shared_ptr<uint8_t> block;
    // Where the pixels came from, for a screen that draws them again at its
    // own scale (gdi/pixel_origin.h); null: they are all there is.
    std::shared_ptr<const PixelOrigin> origin;

    uint8_t* row(int y) { return bits + size_t(y) * stride; }
    const uint8_t* row(int y) const { return bits + size_t(y) * stride; }
};

// A zeroed pixmap, or null when its size overflows, exceeds kMaxPixelBytes or
// cannot be allocated. masks may be null: 16 bits then means RGB565 and 32
// bits XRGB8888.
std::unique_ptr<Pixmap> CreatePixmap(int width, int height, int bpp, const uint32_t* masks = nullptr);

// The pixel at (x, y) as 0x00RRGGBB. Channels narrower than 8 bits are widened
// by repeating their top bits (r8 = r5 << 3 | r5 >> 2); indexes past the
// palette give black.
uint32_t ReadRgb(const Pixmap& pixmap, int x, int y);

// Writes 0x00RRGGBB at (x, y), keeping each channel's top bits.
void WriteRgb(Pixmap& pixmap, int x, int y, uint32_t rgb);

// Copies the source rectangle onto the destination rectangle with format
// conversion, sampling the nearest source pixel by its centre:
// sx = floor((2x + 1) * sw / (2 * dw)). Both rectangles are clipped to their
// pixmaps; negative or zero sizes draw nothing.
void StretchPixmap(const Pixmap& src, int sx, int sy, int sw, int sh, Pixmap& dst, int dx, int dy, int dw, int dh);

// Fills a rectangle (clipped) with 0x00RRGGBB.
void FillPixmap(Pixmap& dst, const RECT& rect, uint32_t rgb);

// The whole pixmap as tightly packed R, G, B bytes, top row first.
std::vector<uint8_t> ToRgb24(const Pixmap& pixmap);

}  // namespace ov

#endif
