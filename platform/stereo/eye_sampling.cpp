// Nearest-centre sampling of an eye image, and row output into the frame.
#include <cstring>

#include "platform/stereo/compose_internal.h"

namespace ov::stereo {
namespace {

// Integer form of the centre rule, in 64 bits so the product cannot overflow. Shrinking 4 to 2
// gives 4/4 = 1 and 12/4 = 3; stretching 2 to 4 gives 0, 0, 1, 1. As 2i + 1 stays below 2 *
// region, every index stays below source.
std::vector<int> SourceIndexes(int source, int region) {
    std::vector<int> indexes(size_t(region > 0 ? region : 0));
    // The indexes stay zero for an empty eye, which fits the single black pixel that Source then
    // supplies.
    if (source <= 0) return indexes;
    for (int i = 0; i < region; ++i) {
        indexes[size_t(i)] = int((2 * int64_t(i) + 1) * source / (2 * int64_t(region)));
    }
    return indexes;
}

// Masks that are all zero count as the default layout. FrameWriter relies on this test to write
// pixels straight into the frame.
bool IsXrgb(const Pixmap& pixmap) {
    if (pixmap.bpp != 32) return false;
    const uint32_t* m = pixmap.masks;
    return (m[0] == 0 && m[1] == 0 && m[2] == 0) ||
           (m[0] == kXrgb8888Masks[0] && m[1] == kXrgb8888Masks[1] && m[2] == kXrgb8888Masks[2]);
}

bool IsRgb565(const Pixmap& pixmap) {
    if (pixmap.bpp != 16) return false;
    const uint32_t* m = pixmap.masks;
    return (m[0] == 0 && m[1] == 0 && m[2] == 0) ||
           (m[0] == kRgb565Masks[0] && m[1] == kRgb565Masks[1] && m[2] == kRgb565Masks[2]);
}

// Four pixels at a time: every source row of every eye passes through here,
// and the compiler's default optimisation level does not vectorise loops.
typedef uint16_t Vec4x16 __attribute__((vector_size(8)));
typedef uint32_t Vec4x32 __attribute__((vector_size(16)));

void WidenRgb565Row(const uint8_t* row, int n, uint32_t* out) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Vec4x16 narrow;
        std::memcpy(&narrow, row + size_t(i) * 2, sizeof narrow);
        const Vec4x32 wide = WidenRgb565(__builtin_convertvector(narrow, Vec4x32));
        std::memcpy(out + i, &wide, sizeof wide);
    }
    for (; i < n; ++i) {
        uint16_t p;
        std::memcpy(&p, row + size_t(i) * 2, sizeof p);
        out[i] = WidenRgb565<uint32_t>(p);
    }
}

void CopyXrgbRow(const uint8_t* row, int n, uint32_t* out) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Vec4x32 p;
        std::memcpy(&p, row + size_t(i) * 4, sizeof p);
        // Clears the unused top byte, which may hold anything, to keep the 0x00RRGGBB promise.
        p &= 0xFFFFFF;
        std::memcpy(out + i, &p, sizeof p);
    }
    for (; i < n; ++i) {
        uint32_t p;
        std::memcpy(&p, row + size_t(i) * 4, sizeof p);
        out[i] = p & 0xFFFFFF;
    }
}

}  // namespace

EyeSampler::EyeSampler(const Pixmap& eye, int width, int height)
    : eye_(eye), xs_(SourceIndexes(eye.width, width)), ys_(SourceIndexes(eye.height, height)) {}

// The pointer leads into the sampler's one-row cache, so it holds only until a call for a
// different source row. The cache is changed without a lock: one sampler must not serve two
// threads. y must lie within the region.
const uint32_t* EyeSampler::Source(int y) const {
    if (eye_.width <= 0 || eye_.height <= 0 || !eye_.bits) {
        // Nothing to show: every column samples one black pixel.
        converted_.assign(1, 0);
        convertedRow_ = -1;
        return converted_.data();
    }
    const int sy = ys_[size_t(y)];
    if (sy == convertedRow_) return converted_.data();
    convertedRow_ = sy;
    const int n = eye_.width;
    converted_.resize(size_t(n));
    uint32_t* out = converted_.data();
    const uint8_t* row = eye_.row(sy);
    if (IsRgb565(eye_)) {
        WidenRgb565Row(row, n, out);
    } else if (IsXrgb(eye_)) {
        CopyXrgbRow(row, n, out);
    } else if (eye_.bpp == 24) {
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = row + size_t(i) * 3;
            // 24-bit pixels are stored blue first.
            out[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    } else {
        for (int i = 0; i < n; ++i) out[i] = ReadRgb(eye_, i, sy);
    }
    return out;
}

// Points into the eye's own pixels without touching the cache; on null the caller has to use
// Source instead.
const uint16_t* EyeSampler::Rgb565Source(int y) const {
    if (eye_.width <= 0 || eye_.height <= 0 || !eye_.bits || !IsRgb565(eye_)) return nullptr;
    return reinterpret_cast<const uint16_t*>(eye_.row(ys_[size_t(y)]));
}

void EyeSampler::Row(int y, uint32_t* out) const {
    const size_t n = xs_.size();
    const uint32_t* source = Source(y);
    const int* xs = xs_.data();
    for (size_t i = 0; i < n; ++i) out[i] = source[xs[i]];
}

FrameWriter::FrameWriter(Pixmap& out) : out_(out), direct_(IsXrgb(out)) {
    if (!direct_) {
        scratch_.resize(size_t(out.width));
        previous_.resize(size_t(out.width));
    }
}

// A scratch row still holds older pixels, so the caller must write the full width before End.
uint32_t* FrameWriter::Begin(int y) { return direct_ ? reinterpret_cast<uint32_t*>(out_.row(y)) : scratch_.data(); }

void FrameWriter::End(int y) {
    if (direct_) return;
    for (int x = 0; x < out_.width; ++x) WriteRgb(out_, x, y, scratch_[size_t(x)]);
    // Swapping keeps the finished row for RepeatPrevious without a copy.
    previous_.swap(scratch_);
}

// Row y - 1 must have been finished by this same writer: in a direct frame the first row of a band
// would otherwise read a row that another band may still be writing. Repeats leave previous_
// alone, so several can follow each other.
void FrameWriter::RepeatPrevious(int y) {
    if (direct_) {
        std::memcpy(out_.row(y), out_.row(y - 1), size_t(out_.width) * sizeof(uint32_t));
        return;
    }
    for (int x = 0; x < out_.width; ++x) WriteRgb(out_, x, y, previous_[size_t(x)]);
}

}  // namespace ov::stereo
