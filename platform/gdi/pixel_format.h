// Reading and writing single pixels of any pixmap format, and the row
// conversions that blits and DIB decoding share.
#ifndef PLATFORM_GDI_PIXEL_FORMAT_H
#define PLATFORM_GDI_PIXEL_FORMAT_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gdi/pixmap.h"

namespace ov::pixels {

// One colour channel of a 16- or 32-bit pixel, described by its mask.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;  // position of the lowest bit
    int bits = 0;   // 0 for an absent channel

    explicit Channel(uint32_t m = 0);
    // The channel's value widened to 8 bits by repeating its top bits.
    uint32_t Widen(uint32_t pixel) const;
    // An 8-bit value narrowed to the channel, keeping its top bits.
    uint32_t Narrow(uint32_t value8) const;
};

// The number of set bits and whether they form one run; a zero mask is
// contiguous with 0 bits.
bool MaskIsContiguous(uint32_t mask);

// Decodes pixels of one format to 0x00RRGGBB.
class Reader {
public:
    Reader(int bpp, const uint32_t* masks, const RGBQUAD* palette, size_t paletteSize);
    explicit Reader(const Pixmap& format);

    uint32_t Rgb(const uint8_t* row, int x) const;

private:
    int bpp_;
    Channel red_, green_, blue_;
    std::vector<uint32_t> palette_;  // always 2^bpp entries for indexed formats
    // Widening tables for the common narrow channels.
    std::vector<uint8_t> redTable_, greenTable_, blueTable_;
};

// Encodes 0x00RRGGBB into one format; indexed formats take the nearest
// palette entry.
class Writer {
public:
    explicit Writer(const Pixmap& format);

    void Put(uint8_t* row, int x, uint32_t rgb);
    uint32_t Encode(uint32_t rgb) const;  // 16- and 32-bit formats
    uint32_t Nearest(uint32_t rgb);       // indexed formats

private:
    int bpp_;
    Channel red_, green_, blue_;
    std::vector<uint32_t> palette_;
    std::unordered_map<uint32_t, uint8_t> nearest_;
};

// An RGB565 pixel as 0x00RRGGBB, each channel widened by repeating its top
// bits (so that white stays white). T may be a vector of 32-bit lanes, which
// widens a few pixels at once.
template <typename T>
inline T WidenRgb565(T p) {
    const T r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

inline uint16_t Rgb8To565(uint32_t r, uint32_t g, uint32_t b) {
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// count 24-bit B, G, R pixels to RGB565, the pipeline's hot path.
void Bgr24RowTo565(const uint8_t* src, uint16_t* dst, int count);

// Its variants, for the tests and the benchmark that hold the vector one
// against the plain loop; the vector one returns false without touching dst
// where the processor lacks it.
void Bgr24RowTo565Plain(const uint8_t* src, uint16_t* dst, int count);
bool Bgr24RowTo565Avx2(const uint8_t* src, uint16_t* dst, int count);

bool SameFormat(const Pixmap& a, const Pixmap& b);
bool IsRgb565(const Pixmap& p);
bool IsXrgb8888(const Pixmap& p);

// Converts rows from one format to another. Destination pixel dstX0 + i
// takes source column columns[i], or srcX0 + i where columns is null. The
// source format's bits are not used, so a format record may describe rows
// held elsewhere (a caller's DIB).
class RowConverter {
public:
    RowConverter(const Pixmap& srcFormat, const Pixmap& dstFormat);

    void Convert(const uint8_t* srcRow, int srcX0, const int* columns, uint8_t* dstRow, int dstX0, int count);

private:
    enum class Path { Same, Bgr24To565, Rgb565To32, Bgr24To32, Xrgb32To565, Generic };
    Path path_;
    int bpp_;
    Reader reader_;
    Writer writer_;
};

}  // namespace ov::pixels

#endif
