// Small hand-made DIBs and BMP files for the GDI tests.
#ifndef TESTS_PLATFORM_GDI_DIB_BUILDER_H
#define TESTS_PLATFORM_GDI_DIB_BUILDER_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32.h"

namespace gditest {

// The values are the header sizes in bytes. DibHead writes them as the size field and pads the
// longer headers up to them.
enum class Header { Core = 12, Info = 40, V4 = 108, V5 = 124 };

// One plan feeds both DibHead and DibRows, so that header and pixels agree. `clrUsed` is not
// derived from `palette`: a shortened table needs it set by hand, since 0 stands for the full
// table of the depth.
struct DibPlan {
    Header header = Header::Info;
    int width = 5;
    int height = 3;  // rows of the picture; stored top-down when topDown
    bool topDown = false;
    int bpp = 24;
    uint32_t compression = BI_RGB;
    uint32_t masks[3] = {0, 0, 0};  // BI_BITFIELDS
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    uint32_t clrUsed = 0;
};

// Low byte first, as DIB and BMP fields are stored.
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Fits an 8-bit channel into the field of `mask`: a narrower field keeps the top bits, a wider one
// gets zeros below. With mask 0xF800 the shift is 11 and the width 5, so 0x87 becomes 16 and lands
// as 0x8000. A zero mask must return early, because the first loop would never meet a set bit.
inline uint32_t Narrow(uint32_t value8, uint32_t mask) {
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!((mask >> shift) & 1)) ++shift;
    while (((mask >> shift) >> bits) & 1) ++bits;
    uint32_t v = bits <= 8 ? value8 >> (8 - bits) : value8 << (bits - 8);
    return (v << shift) & mask;
}

// Header, masks and table of a DIB (no pixels).
inline std::vector<uint8_t> DibHead(const DibPlan& s) {
    std::vector<uint8_t> out;
    // The core header has 16-bit sizes and three-byte table entries in blue, green, red order. It
    // has no field for compression, masks or a used-colour count, so those parts of the plan are
    // ignored.
    if (s.header == Header::Core) {
        Put32(out, 12);
        Put16(out, uint32_t(s.width));
        Put16(out, uint32_t(s.height));
        Put16(out, 1);
        Put16(out, uint32_t(s.bpp));
        for (uint32_t c : s.palette) {
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
        }
        return out;
    }
    Put32(out, uint32_t(s.header));
    Put32(out, uint32_t(s.width));
    // A negative height is how a DIB says that its rows run top-down.
    Put32(out, uint32_t(s.topDown ? -s.height : s.height));
    Put16(out, 1);
    Put16(out, uint32_t(s.bpp));
    Put32(out, s.compression);
    Put32(out, 0);  // size image, patched by callers that need it
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, s.clrUsed);
    Put32(out, 0);
    if (s.header != Header::Info) {
        for (uint32_t m : s.masks) Put32(out, m);
        // The masks end at byte 52 and lie inside these headers; zeros fill the rest up to 108 or
        // 124. Without this the table would start inside the header.
        out.resize(size_t(s.header), 0);
    } else if (s.compression == BI_BITFIELDS) {
        for (uint32_t m : s.masks) Put32(out, m);
    }
    // Written low byte first, 0x00RRGGBB becomes blue, green, red, zero, the order of an RGBQUAD.
    for (uint32_t c : s.palette) Put32(out, c);
    return out;
}

// Rounds a row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is 4,
// so 16 bytes.
inline size_t RowBytes(int width, int bpp) { return (size_t(width) * size_t(bpp) + 31) / 32 * 4; }

// Uncompressed rows in storage order. `pixel(x, y)` gives a palette index
// for indexed depths and 0x00RRGGBB otherwise.
template <typename PixelFn>
std::vector<uint8_t> DibRows(const DibPlan& s, PixelFn pixel) {
    size_t stride = RowBytes(s.width, s.bpp);
    std::vector<uint8_t> out(stride * size_t(s.height), 0);
    const uint32_t defaults16[3] = {0x7C00, 0x03E0, 0x001F};
    const uint32_t defaults32[3] = {0xFF0000, 0xFF00, 0xFF};
    const uint32_t* masks = s.compression == BI_BITFIELDS ? s.masks : s.bpp == 16 ? defaults16 : defaults32;
    for (int y = 0; y < s.height; ++y) {
        // Bottom-up storage puts picture row 0 last: of three rows it goes to stored row 2.
        int stored = s.topDown ? y : s.height - 1 - y;
        uint8_t* row = out.data() + size_t(stored) * stride;
        for (int x = 0; x < s.width; ++x) {
            uint32_t v = pixel(x, y);
            switch (s.bpp) {
            case 1:
                // The leftmost pixel takes the highest bit. Pixels are merged in with OR, which
                // relies on the buffer starting out zeroed.
                row[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = uint8_t(v);
                break;
            case 24:
                row[3 * x] = uint8_t(v);
                row[3 * x + 1] = uint8_t(v >> 8);
                row[3 * x + 2] = uint8_t(v >> 16);
                break;
            default: {
                uint32_t p =
                    Narrow(v >> 16 & 255, masks[0]) | Narrow(v >> 8 & 255, masks[1]) | Narrow(v & 255, masks[2]);
                for (int b = 0; b < s.bpp / 8; ++b)
                    row[size_t(x) * size_t(s.bpp / 8) + size_t(b)] = uint8_t(p >> (8 * b));
            }
            }
        }
    }
    return out;
}

// A BMP file: file header, then the DIB, the pixel bits at `gap` bytes past
// the table.
inline std::vector<uint8_t> BmpFile(const std::vector<uint8_t>& head, const std::vector<uint8_t>& rows,
                                    size_t gap = 0) {
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The file header is 14 bytes, so a 40-byte header without table or gap puts the pixels at
    // offset 54.
    size_t offset = 14 + head.size() + gap;
    Put32(out, uint32_t(offset + rows.size()));
    Put32(out, 0);
    Put32(out, uint32_t(offset));
    out.insert(out.end(), head.begin(), head.end());
    out.resize(offset, 0);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace gditest

#endif
