/*
 * Turns the bytes of a DIB into a checked Layout and expands run-length data into plain indexed
 * rows. ParseLayout comes first: it reads the header, then the masks, then the colour table, and
 * fills its output only when all checks pass. The other functions work from that Layout and rely
 * on its positive width and height and its bounded size.
 */
#include "platform/gdi/dib_format.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gdi/pixel_format.h"

namespace ov::dib {
namespace {

// Built byte by byte, low byte first, so neither the alignment of `p` nor the byte order of the
// machine matters.
uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }
int32_t I32(const uint8_t* p) {
    uint32_t v = U32(p);
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// The three masks must not all be zero, must fit the pixel, must each be contiguous and must not
// share a bit.
bool MasksAreSound(const uint32_t masks[3], int bpp) {
    uint32_t limit = bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    if ((masks[0] | masks[1] | masks[2]) == 0) return false;
    for (int i = 0; i < 3; ++i) {
        if (masks[i] & ~limit) return false;
        if (!pixels::MaskIsContiguous(masks[i])) return false;
    }
    return !(masks[0] & masks[1]) && !(masks[0] & masks[2]) && !(masks[1] & masks[2]);
}

}  // namespace

bool ParseLayout(const uint8_t* dib, size_t size, const TableSource& table, Layout* out) {
    if (!dib || size < 4) return false;
    Layout layout;
    layout.headerSize = U32(dib);
    const uint32_t hs = layout.headerSize;
    uint32_t clrUsed = 0;
    uint64_t tableStart = hs;
    int64_t height = 0;

    if (hs == kCoreHeader) {
        if (size < hs) return false;
        layout.width = int(U16(dib + 4));
        height = U16(dib + 6);
        if (U16(dib + 8) != 1) return false;
        layout.bpp = int(U16(dib + 10));
        if (layout.bpp != 1 && layout.bpp != 4 && layout.bpp != 8 && layout.bpp != 24) return false;
        layout.compression = BI_RGB;
    } else if (hs == kInfoHeader || hs == kV4Header || hs == kV5Header) {
        if (size < hs) return false;
        layout.width = I32(dib + 4);
        height = I32(dib + 8);
        if (U16(dib + 12) != 1) return false;
        layout.bpp = int(U16(dib + 14));
        layout.compression = U32(dib + 16);
        layout.sizeImage = U32(dib + 20);
        clrUsed = U32(dib + 32);
    } else {
        return false;
    }

    // INT32_MIN is refused because its positive value, 2147483648, does not fit the int that holds
    // the height.
    if (layout.width <= 0 || height == 0 || height == INT32_MIN) return false;
    layout.topDown = height < 0;
    layout.height = int(height < 0 ? -height : height);

    const int bpp = layout.bpp;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    switch (layout.compression) {
    case BI_RGB:
        break;
    case BI_RLE8:
        // ExpandRle puts the first data row at the bottom of the picture, so top-down run-length
        // data is not accepted.
        if (bpp != 8 || layout.topDown) return false;
        break;
    case BI_RLE4:
        if (bpp != 4 || layout.topDown) return false;
        break;
    case BI_BITFIELDS:
        if (bpp != 16 && bpp != 32) return false;
        break;
    default:
        return false;
    }

    // Rows are padded to four bytes: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12. The 64-bit
    // arithmetic keeps a huge width from wrapping before the size check below.
    layout.stride = (uint64_t(layout.width) * uint64_t(bpp) + 31) / 32 * 4;
    if (layout.stride * uint64_t(layout.height) > kMaxPixelBytes) return false;

    if (layout.compression == BI_BITFIELDS) {
        const uint8_t* at = dib + hs;
        if (hs == kInfoHeader) {
            // After a plain info header the masks are three extra values that push the colour
            // table back by 12 bytes. The longer headers contain them at offset 40, so there the
            // table start stays put.
            tableStart += 12;
            if (tableStart > table.limit || tableStart > size) return false;
        } else {
            at = dib + 40;
        }
        for (int i = 0; i < 3; ++i) layout.masks[i] = U32(at + 4 * i);
        if (!MasksAreSound(layout.masks, bpp)) return false;
    } else if (bpp == 16) {
        std::copy(kRgb555Masks, kRgb555Masks + 3, layout.masks);
    } else if (bpp == 32) {
        std::copy(kXrgb8888Masks, kXrgb8888Masks + 3, layout.masks);
    }

    // Above 8 bits no entry is kept, but a table announced by the header is still counted, so that
    // tableEnd lies behind it.
    const uint64_t maxEntries = bpp <= 8 ? uint64_t(1) << bpp : 0;
    const uint64_t entryBytes = table.indexPalette ? 2 : hs == kCoreHeader ? 3 : 4;
    uint64_t count = clrUsed ? clrUsed : maxEntries;
    const uint64_t limit = std::min<uint64_t>(table.limit, size);
    if (tableStart > limit) return false;
    const uint64_t room = limit - tableStart;
    if (count * entryBytes > room) {
        // Only a core header may have its table cut short. With 30 bytes of room at 8 bits, 256
        // entries of 3 bytes do not fit, so the count becomes 10.
        if (hs != kCoreHeader || !table.shortCoreTable || bpp > 8) return false;
        count = room / entryBytes;
        if (count == 0) return false;
    }
    // A table longer than the depth can index is read only as far as the
    // pixels reach; the rest is skipped.
    const uint64_t used = std::min(count, maxEntries);
    layout.palette.resize(size_t(used));
    for (uint64_t i = 0; i < used; ++i) {
        const uint8_t* e = dib + tableStart + i * entryBytes;
        RGBQUAD& q = layout.palette[size_t(i)];
        if (table.indexPalette) {
            uint32_t index = U16(e);
            // An index past the end of the palette gives black instead of failing the whole DIB.
            PALETTEENTRY p =
                index < table.indexPalette->size() ? (*table.indexPalette)[index] : PALETTEENTRY{0, 0, 0, 0};
            q = RGBQUAD{p.peBlue, p.peGreen, p.peRed, 0};
        } else {
            q = RGBQUAD{e[0], e[1], e[2], 0};
        }
    }
    // Counts skipped entries too: an info header with 300 entries at 8 bits keeps 256 but ends its
    // table at 40 + 300 * 4 = 1240.
    layout.tableEnd = tableStart + count * entryBytes;
    *out = std::move(layout);
    return true;
}

Pixmap RowFormat(const Layout& layout) {
    Pixmap format;
    format.width = layout.width;
    format.height = layout.height;
    format.bpp = layout.bpp;
    std::memcpy(format.masks, layout.masks, sizeof format.masks);
    format.palette = layout.palette;
    format.stride = size_t(layout.stride);
    return format;
}

// The last row counts without padding: 3 by 2 pixels at 24 bits need 12 + 9 = 21 bytes. A height
// of at least 1 is required, or the subtraction would wrap.
uint64_t UncompressedBytes(const Layout& layout) {
    uint64_t lastRow = (uint64_t(layout.width) * uint64_t(layout.bpp) + 7) / 8;
    return layout.stride * uint64_t(layout.height - 1) + lastRow;
}

// Walks the data in pairs of bytes with a cursor (x, y), where y counts up from the bottom row and
// `put` flips it. Pixels that deltas and early line ends skip are not written, so they keep the
// target's zeros.
bool ExpandRle(const Layout& layout, const uint8_t* data, size_t size, Pixmap& target) {
    const bool four = layout.compression == BI_RLE4;
    const int w = layout.width, h = layout.height;
    auto put = [&](int x, int y, unsigned index) {
        uint8_t* row = target.row(h - 1 - y);
        if (!four) {
            row[x] = uint8_t(index);
        } else if (x & 1) {
            row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (index & 0xF));
        } else {
            row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | (index & 0xF) << 4);
        }
    };

    size_t i = 0;
    // Wider than int, so adding a run to the cursor cannot overflow before it is compared with the
    // picture.
    int64_t x = 0, y = 0;
    while (true) {
        // `i` never passes `size`, which keeps this unsigned subtraction from wrapping.
        if (size - i < 2) return false;
        const unsigned n = data[i], v = data[i + 1];
        i += 2;
        if (n) {
            if (y >= h || x + n > w) return false;
            // An RLE4 run alternates the two halves of its byte: n = 5 with v = 0x12 gives 1, 2,
            // 1, 2, 1.
            for (unsigned k = 0; k < n; ++k) put(int(x + k), int(y), four ? (k & 1 ? v & 0xF : v >> 4) : v);
            x += n;
        } else if (v == 0) {
            x = 0;
            ++y;
        } else if (v == 1) {
            return true;
        } else if (v == 2) {
            if (size - i < 2) return false;
            x += data[i];
            y += data[i + 1];
            i += 2;
            // A delta may land exactly on the edge, since an end code may follow; runs and
            // literals check again before they write.
            if (x > w || y > h) return false;
        } else {
            const size_t bytes = four ? (v + 1) / 2 : v;
            if (size - i < bytes || y >= h || x + v > w) return false;
            for (unsigned k = 0; k < v; ++k) {
                unsigned index = four ? (k & 1 ? data[i + k / 2] & 0xF : data[i + k / 2] >> 4) : data[i + k];
                put(int(x + k), int(y), index);
            }
            x += v;
            // Literals are padded to an even length: 5 pixels of RLE4 take 3 bytes and advance by
            // 4. If the pad byte is absent at the end of the data, `i` stops at `size` and the
            // next pass returns false.
            i += std::min(size - i, bytes + (bytes & 1));
        }
    }
}

}  // namespace ov::dib
