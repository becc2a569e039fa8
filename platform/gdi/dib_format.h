// The layout of a DIB (header, masks, colour table, pixel rows), parsed and
// checked against the bytes that actually hold it. Shared by
// CreateDIBitmap and the BMP file loader.
#ifndef PLATFORM_GDI_DIB_FORMAT_H
#define PLATFORM_GDI_DIB_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/pixmap.h"

namespace ov::dib {

constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kV4Header = 108;
constexpr uint32_t kV5Header = 124;

struct Layout {
    uint32_t headerSize = 0;
    int width = 0;
    int height = 0;  // always positive
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = 0;       // BI_RGB, BI_RLE8, BI_RLE4 or BI_BITFIELDS
    uint32_t masks[3] = {0, 0, 0};  // 16 and 32 bits; the defaults for BI_RGB
    std::vector<RGBQUAD> palette;   // indexed formats: the entries the pixels can use
    uint64_t tableEnd = 0;          // offset from the DIB's start of the first byte after masks and colour table
    uint64_t stride = 0;            // bytes per uncompressed row
    uint32_t sizeImage = 0;
};

// How the colour table is to be read.
struct TableSource {
    // Bytes from the DIB's start that may hold header, masks and colour
    // table: everything up to the pixel bits when their offset is known.
    size_t limit = 0;
    // A core header's table may be shorter than its bit depth allows when
    // the pixel bits follow sooner (older writers did this).
    bool shortCoreTable = false;
    // DIB_PAL_COLORS: the table holds 16-bit indexes into this palette.
    const std::vector<PALETTEENTRY>* indexPalette = nullptr;
};

// Parses the header at dib[0..size) and its table. False for anything
// malformed or outside the formats the layer reads.
bool ParseLayout(const uint8_t* dib, size_t size, const TableSource& table, Layout* layout);

// A pixmap format record (no pixels) for the DIB's uncompressed rows.
Pixmap RowFormat(const Layout& layout);

// Bytes of pixel data an uncompressed DIB of this layout needs: every row
// but the last padded.
uint64_t UncompressedBytes(const Layout& layout);

// Expands RLE8 or RLE4 data into `target`, a zeroed indexed pixmap of the
// layout's size in top-down order. False when a run, literal or delta goes
// past a row or the picture, or the data ends before the end-of-bitmap code.
bool ExpandRle(const Layout& layout, const uint8_t* data, size_t size, Pixmap& target);

}  // namespace ov::dib

#endif
