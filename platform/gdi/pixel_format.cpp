/*
 * Pixel formats are handled through one common form, 0x00RRGGBB: a Reader decodes a stored pixel
 * to it and a Writer encodes it again, by channel masks or by palette search. RowConverter picks
 * one path per format pair when it is built: a straight copy, a direct loop for a frequent pair,
 * or Reader feeding Writer pixel by pixel. Rows from 24-bit to RGB565 use AVX2 where the processor
 * has it and a plain loop elsewhere, with equal results. Multi-byte pixels are treated as
 * little-endian throughout.
 */
#include "platform/gdi/pixel_format.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ov::pixels {

// Scans the mask from its low end: 0x07E0 gives shift 5 and bits 6. Counting stops at the first
// clear bit, so bits describes only the lowest run of a mask with gaps.
Channel::Channel(uint32_t m) : mask(m) {
    // Without a set bit the search for the lowest one would never end. An absent channel keeps
    // bits 0, which Widen and Narrow turn into 0.
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    uint32_t v = m >> shift;
    while (bits < 32 && ((v >> bits) & 1)) ++bits;
}

// Copies of the value are laid from bit 7 downwards until all eight bits are filled, so full scale
// becomes 255 whatever the width. For 5 bits and value 22: 22 << 3 is 176, then 22 >> 2 adds 5,
// giving 181. A 1-bit channel gives 0 or 255.
uint32_t Channel::Widen(uint32_t pixel) const {
    if (!bits) return 0;
    uint32_t v = (pixel & mask) >> shift;
    // A channel of 8 bits or more keeps its top eight; a 10-bit one loses its lowest two.
    if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
    uint32_t out = 0;
    for (int pos = 8 - bits;; pos -= bits) {
        if (pos >= 0) {
            out |= v << pos;
        } else {
            out |= v >> -pos;
            break;
        }
        // The last copy ended exactly at bit 0, as happens with 1, 2 and 4 bits, so nothing is
        // left to fill.
        if (pos == 0) break;
    }
    return out & 0xFF;
}

uint32_t Channel::Narrow(uint32_t value8) const {
    if (!bits) return 0;
    uint32_t v;
    if (bits <= 8) {
        v = value8 >> (8 - bits);
    } else {
        v = 0;
        // Wider channels repeat the byte from the top down, so 255 still reaches full scale: for
        // 10 bits, 255 << 2 is 0x3FC and 255 >> 6 adds 3, giving 0x3FF.
        for (int pos = bits - 8;; pos -= 8) {
            if (pos >= 0) {
                v |= value8 << pos;
            } else {
                v |= value8 >> -pos;
                break;
            }
            if (pos == 0) break;
        }
    }
    return (v << shift) & mask;
}

bool MaskIsContiguous(uint32_t mask) {
    if (!mask) return true;
    while (!(mask & 1)) mask >>= 1;
    // Adding 1 to a single run of ones carries past it and leaves no common bit: 7 & 8 is 0, while
    // 5 & 6 is 4. A full 32-bit mask wraps to 0 and also passes.
    return (mask & (mask + 1)) == 0;
}

namespace {

// The load and store helpers work byte by byte, so the pointers need no alignment.
uint32_t Load16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Store16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Leaves out rgbReserved, so palette entries that differ only there count as equal.
uint32_t QuadRgb(const RGBQUAD& q) { return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue; }

// Tabulates Widen for every value of a channel up to 8 bits wide. An empty table tells Reader::Rgb
// to call Widen instead. The index is the masked pixel shifted down, which fits the 2^bits entries
// when the mask is one run.
std::vector<uint8_t> WidenTable(const Channel& c) {
    std::vector<uint8_t> table;
    if (c.bits == 0 || c.bits > 8) return table;
    table.resize(size_t(1) << c.bits);
    for (uint32_t v = 0; v < table.size(); ++v) table[v] = uint8_t(c.Widen(v << c.shift));
    return table;
}

// The leftmost pixel sits in the highest bits of its byte: at 1 bit, pixel 10 is bit 5 of byte 1;
// at 4 bits, even pixels are the high nibble.
unsigned IndexAt(const uint8_t* row, int bpp, int x) {
    switch (bpp) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default:
        return row[x];
    }
}

// Below 8 bits, pixels share a byte, so it is read, changed and written back to preserve the
// neighbours. Index bits beyond the format's width are dropped.
void PutIndex(uint8_t* row, int bpp, int x, unsigned index) {
    switch (bpp) {
    case 1: {
        uint8_t bit = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = uint8_t(index & 1 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (index & 0xF));
        else
            row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | (index & 0xF) << 4);
        break;
    default:
        row[x] = uint8_t(index);
        break;
    }
}

}  // namespace

Reader::Reader(int bpp, const uint32_t* masks, const RGBQUAD* palette, size_t paletteSize) : bpp_(bpp) {
    if (bpp <= 8) {
        // Filling all 2^bpp entries first means any index a pixel can hold is in range; those the
        // caller's palette lacks read as black, and surplus ones are ignored.
        palette_.assign(size_t(1) << bpp, 0);
        for (size_t i = 0; i < paletteSize && i < palette_.size(); ++i) palette_[i] = QuadRgb(palette[i]);
    } else if (bpp == 16 || bpp == 32) {
        red_ = Channel(masks[0]);
        green_ = Channel(masks[1]);
        blue_ = Channel(masks[2]);
        redTable_ = WidenTable(red_);
        greenTable_ = WidenTable(green_);
        blueTable_ = WidenTable(blue_);
    }
}

Reader::Reader(const Pixmap& f) : Reader(f.bpp, f.masks, f.palette.data(), f.palette.size()) {}

uint32_t Reader::Rgb(const uint8_t* row, int x) const {
    switch (bpp_) {
    case 1:
    case 4:
    case 8:
        return palette_[IndexAt(row, bpp_, x)];
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    case 16:
    case 32: {
        uint32_t v = bpp_ == 16 ? Load16(row + size_t(x) * 2) : Load32(row + size_t(x) * 4);
        uint32_t r = redTable_.empty() ? red_.Widen(v) : redTable_[(v & red_.mask) >> red_.shift];
        uint32_t g = greenTable_.empty() ? green_.Widen(v) : greenTable_[(v & green_.mask) >> green_.shift];
        uint32_t b = blueTable_.empty() ? blue_.Widen(v) : blueTable_[(v & blue_.mask) >> blue_.shift];
        return r << 16 | g << 8 | b;
    }
    default:
        return 0;
    }
}

Writer::Writer(const Pixmap& f) : bpp_(f.bpp) {
    if (bpp_ <= 8) {
        for (const RGBQUAD& q : f.palette) palette_.push_back(QuadRgb(q));
        // Cut so that a chosen index fits in a pixel. Unlike the Reader's palette this one is not
        // padded, so Nearest can choose only entries that exist.
        if (palette_.size() > (size_t(1) << bpp_)) palette_.resize(size_t(1) << bpp_);
    } else if (bpp_ == 16 || bpp_ == 32) {
        red_ = Channel(f.masks[0]);
        green_ = Channel(f.masks[1]);
        blue_ = Channel(f.masks[2]);
    }
}

// Bits outside the three masks, such as the top byte of XRGB8888, come out as 0.
uint32_t Writer::Encode(uint32_t rgb) const {
    return red_.Narrow((rgb >> 16) & 0xFF) | green_.Narrow((rgb >> 8) & 0xFF) | blue_.Narrow(rgb & 0xFF);
}

// Finds the entry with the least squared RGB distance and remembers the answer per colour, which
// is why this and Put are not const. An empty palette gives index 0.
uint32_t Writer::Nearest(uint32_t rgb) {
    if (palette_.empty()) return 0;
    auto found = nearest_.find(rgb);
    if (found != nearest_.end()) return found->second;
    int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    uint32_t best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < palette_.size(); ++i) {
        int dr = r - int(palette_[i] >> 16 & 0xFF), dg = g - int(palette_[i] >> 8 & 0xFF),
            db = b - int(palette_[i] & 0xFF);
        long distance = long(dr) * dr + long(dg) * dg + long(db) * db;
        // The strict comparison makes the lowest index win among equally near or duplicate
        // entries.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = uint32_t(i);
        }
    }
    // The cap bounds the memory used by pictures with many colours; once it is reached, new
    // colours are searched for each time. An index fits a byte because the palette has at most 256
    // entries.
    if (nearest_.size() < 65536) nearest_.emplace(rgb, uint8_t(best));
    return best;
}

void Writer::Put(uint8_t* row, int x, uint32_t rgb) {
    switch (bpp_) {
    case 1:
    case 4:
    case 8:
        PutIndex(row, bpp_, x, Nearest(rgb));
        break;
    case 16:
        Store16(row + size_t(x) * 2, Encode(rgb));
        break;
    case 24: {
        uint8_t* p = row + size_t(x) * 3;
        p[0] = uint8_t(rgb);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb >> 16);
        break;
    }
    case 32:
        Store32(row + size_t(x) * 4, Encode(rgb));
        break;
    default:
        break;
    }
}

void Bgr24RowTo565Plain(const uint8_t* src, uint16_t* dst, int count) {
    for (int i = 0; i < count; ++i, src += 3) dst[i] = Rgb8To565(src[2], src[1], src[0]);
}

#if defined(__x86_64__)
namespace {

// 0x00RRGGBB in each 32-bit lane to RGB565 in the low four 16-bit words of
// each 128-bit lane.
__attribute__((target("avx2"), always_inline)) inline __m256i Narrow565Lanes(__m256i v) {
    const __m256i red = _mm256_set1_epi32(0xF800), green = _mm256_set1_epi32(0x07E0), blue = _mm256_set1_epi32(0x001F);
    const __m256i lowWords = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8,
                                              9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    // Each shift brings a channel's top bits to their RGB565 place and the mask removes the rest:
    // 0xFF8040 gives 0xF800, 0x0400 and 0x0008, together 0xFC08.
    v = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 8), red),
                                        _mm256_and_si256(_mm256_srli_epi32(v, 5), green)),
                        _mm256_and_si256(_mm256_srli_epi32(v, 3), blue));
    return _mm256_shuffle_epi8(v, lowWords);
}

// Every picture shown passes through here, and the plain loop costs three
// times what this does: a fifth of the decoding against a fifteenth on one
// core, the difference between meeting the Page Down target and not
// (bench/row_loops_bench, bench/viewer_bench).
//
// Sixteen pixels a step: each group of four is spread into 32-bit lanes,
// narrowed in the lanes, and the low halves gathered into one store; each
// 128-bit lane takes its own groups of four (0-3 and 8-11 from one pair of
// loads, 4-7 and 12-15 from the other).
__attribute__((target("avx2"))) void Avx2Rows(const uint8_t* src, uint16_t* dst, int count) {
    // An index of -1 writes a zero byte, which clears the top of each 32-bit lane. The second
    // pattern starts at byte 4 because its loads begin 4 bytes before the pixels they are for.
    const __m256i spreadLow = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                                               5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i spreadHigh = _mm256_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1, 4, 5, 6, -1,
                                                7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    int i = 0;
    for (; i + 16 <= count; i += 16, src += 48) {
        // The loop outruns the hardware prefetcher on big pictures; asking
        // ahead for both streams keeps it fed (prefetches never fault).
        _mm_prefetch(reinterpret_cast<const char*>(src) + 1536, _MM_HINT_T0);
        // 512 pixels ahead, the same distance as the 1536 source bytes above; the 1 announces a
        // write.
        __builtin_prefetch(dst + i + 512, 1);
        auto load = [src](int offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + offset)); };
        __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(load(0)), load(24), 1);
        // Pixels 4 and 12 start at bytes 12 and 36, but loading from there would let the last load
        // run to byte 52. Starting at 8 and 32 ends it at byte 48, exactly where this step's
        // source ends.
        __m256i b = _mm256_inserti128_si256(_mm256_castsi128_si256(load(8)), load(32), 1);
        __m256i low = Narrow565Lanes(_mm256_shuffle_epi8(a, spreadLow)),
                high = Narrow565Lanes(_mm256_shuffle_epi8(b, spreadHigh));
        // Takes the low 64 bits of each lane in turn, which puts pixels 0-3, 4-7, 8-11 and 12-15
        // in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_unpacklo_epi64(low, high));
    }
    // The plain loop finishes the last 0 to 15 pixels; src has already advanced, while dst still
    // needs i added.
    Bgr24RowTo565Plain(src, dst + i, count - i);
}

}  // namespace

bool Bgr24RowTo565Avx2(const uint8_t* src, uint16_t* dst, int count) {
    // The processor is asked once. The target attribute confines AVX2 to the functions above, so
    // they must be reached only through this test.
    static const bool have = __builtin_cpu_supports("avx2");
    if (have) Avx2Rows(src, dst, count);
    return have;
}
#else
bool Bgr24RowTo565Avx2(const uint8_t*, uint16_t*, int) { return false; }
#endif

void Bgr24RowTo565(const uint8_t* src, uint16_t* dst, int count) {
    if (Bgr24RowTo565Avx2(src, dst, count)) return;
    Bgr24RowTo565Plain(src, dst, count);
}

bool IsRgb565(const Pixmap& p) {
    return p.bpp == 16 && p.masks[0] == kRgb565Masks[0] && p.masks[1] == kRgb565Masks[1] &&
           p.masks[2] == kRgb565Masks[2];
}

bool IsXrgb8888(const Pixmap& p) {
    return p.bpp == 32 && p.masks[0] == kXrgb8888Masks[0] && p.masks[1] == kXrgb8888Masks[1] &&
           p.masks[2] == kXrgb8888Masks[2];
}

// Masks count only for 16 and 32 bits and palettes only up to 8, where size, order and colours
// must all match for indices to be copied unchanged. Two 24-bit formats are always the same.
bool SameFormat(const Pixmap& a, const Pixmap& b) {
    if (a.bpp != b.bpp) return false;
    if (a.bpp == 16 || a.bpp == 32) return std::memcmp(a.masks, b.masks, sizeof a.masks) == 0;
    if (a.bpp <= 8) {
        if (a.palette.size() != b.palette.size()) return false;
        for (size_t i = 0; i < a.palette.size(); ++i)
            if (QuadRgb(a.palette[i]) != QuadRgb(b.palette[i])) return false;
    }
    return true;
}

// The order matters: equal formats are caught first and merely copied. Reader and Writer take
// copies of the palettes and masks, so neither format record has to outlive the constructor.
RowConverter::RowConverter(const Pixmap& src, const Pixmap& dst)
    : path_(Path::Generic), bpp_(src.bpp), reader_(src), writer_(dst) {
    if (SameFormat(src, dst))
        path_ = Path::Same;
    else if (src.bpp == 24 && IsRgb565(dst))
        path_ = Path::Bgr24To565;
    else if (IsRgb565(src) && IsXrgb8888(dst))
        path_ = Path::Rgb565To32;
    else if (src.bpp == 24 && IsXrgb8888(dst))
        path_ = Path::Bgr24To32;
    else if (IsXrgb8888(src) && IsRgb565(dst))
        path_ = Path::Xrgb32To565;
}

void RowConverter::Convert(const uint8_t* src, int srcX0, const int* columns, uint8_t* dst, int dstX0, int count) {
    // A negative count would turn into a huge size in the memcpy below.
    if (count <= 0) return;
    switch (path_) {
    case Path::Same:
        if (bpp_ >= 8) {
            size_t bytes = size_t(bpp_ / 8);
            uint8_t* out = dst + size_t(dstX0) * bytes;
            if (!columns) {
                // Source and destination must not overlap, as memcpy requires.
                std::memcpy(out, src + size_t(srcX0) * bytes, size_t(count) * bytes);
            } else if (bytes == 2) {
                uint16_t* o = reinterpret_cast<uint16_t*>(out);
                for (int i = 0; i < count; ++i) std::memcpy(o + i, src + size_t(columns[i]) * 2, 2);
            } else if (bytes == 4) {
                uint32_t* o = reinterpret_cast<uint32_t*>(out);
                for (int i = 0; i < count; ++i) std::memcpy(o + i, src + size_t(columns[i]) * 4, 4);
            } else {
                for (int i = 0; i < count; ++i)
                    std::memcpy(out + size_t(i) * bytes, src + size_t(columns[i]) * bytes, bytes);
            }
        } else {
            // Pixels narrower than a byte may start at different bit positions in the two rows, so
            // they are moved singly. Equal palettes let the index pass without a colour search.
            for (int i = 0; i < count; ++i)
                PutIndex(dst, bpp_, dstX0 + i, IndexAt(src, bpp_, columns ? columns[i] : srcX0 + i));
        }
        return;
    case Path::Bgr24To565: {
        uint8_t* out = dst + size_t(dstX0) * 2;
        if (!columns) {
            // Only consecutive source columns can use the vector routine; a column list takes the
            // loop below.
            Bgr24RowTo565(src + size_t(srcX0) * 3, reinterpret_cast<uint16_t*>(out), count);
            return;
        }
        for (int i = 0; i < count; ++i) {
            const uint8_t* p = src + size_t(columns ? columns[i] : srcX0 + i) * 3;
            Store16(out + size_t(i) * 2, Rgb8To565(p[2], p[1], p[0]));
        }
        return;
    }
    case Path::Rgb565To32: {
        uint8_t* out = dst + size_t(dstX0) * 4;
        for (int i = 0; i < count; ++i)
            Store32(out + size_t(i) * 4, WidenRgb565(Load16(src + size_t(columns ? columns[i] : srcX0 + i) * 2)));
        return;
    }
    case Path::Bgr24To32: {
        uint8_t* out = dst + size_t(dstX0) * 4;
        for (int i = 0; i < count; ++i) {
            const uint8_t* p = src + size_t(columns ? columns[i] : srcX0 + i) * 3;
            Store32(out + size_t(i) * 4, uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
        return;
    }
    case Path::Xrgb32To565: {
        uint8_t* out = dst + size_t(dstX0) * 2;
        for (int i = 0; i < count; ++i) {
            const uint8_t* p = src + size_t(columns ? columns[i] : srcX0 + i) * 4;
            // In memory an XRGB8888 pixel is B, G, R and an unused byte, so it is read like a
            // 24-bit one with a stride of 4.
            Store16(out + size_t(i) * 2, Rgb8To565(p[2], p[1], p[0]));
        }
        return;
    }
    case Path::Generic:
        // Put receives the row's start and a full column number, not an advanced pointer, since a
        // destination pixel may begin inside a byte.
        for (int i = 0; i < count; ++i) writer_.Put(dst, dstX0 + i, reader_.Rgb(src, columns ? columns[i] : srcX0 + i));
        return;
    }
}

}  // namespace ov::pixels
