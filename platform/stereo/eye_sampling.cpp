// Nearest-centre sampling of an eye image, and row output into the frame.
#include <cstring>

#include "platform/stereo/compose_internal.h"

namespace ov::stereo {
namespace {

std::vector<int> SourceIndexes(int source, int region) {
    std::vector<int> indexes(size_t(region > 0 ? region : 0));
    if (source <= 0) return indexes;
    for (int i = 0; i < region; ++i) {
        indexes[size_t(i)] = int((2 * int64_t(i) + 1) * source / (2 * int64_t(region)));
    }
    return indexes;
}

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

inline uint32_t WidenRgb565(uint32_t p) {
    const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

}  // namespace

EyeSampler::EyeSampler(const Pixmap& eye, int width, int height)
    : eye_(eye), xs_(SourceIndexes(eye.width, width)), ys_(SourceIndexes(eye.height, height)) {}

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
        const auto* pixels = reinterpret_cast<const uint16_t*>(row);
        for (int i = 0; i < n; ++i) out[i] = WidenRgb565(pixels[i]);
    } else if (IsXrgb(eye_)) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(row);
        for (int i = 0; i < n; ++i) out[i] = pixels[i] & 0xFFFFFF;
    } else if (eye_.bpp == 24) {
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = row + size_t(i) * 3;
            out[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    } else {
        for (int i = 0; i < n; ++i) out[i] = ReadRgb(eye_, i, sy);
    }
    return out;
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

uint32_t* FrameWriter::Begin(int y) {
    return direct_ ? reinterpret_cast<uint32_t*>(out_.row(y)) : scratch_.data();
}

void FrameWriter::End(int y) {
    if (direct_) return;
    for (int x = 0; x < out_.width; ++x) WriteRgb(out_, x, y, scratch_[size_t(x)]);
    previous_.swap(scratch_);
}

void FrameWriter::RepeatPrevious(int y) {
    if (direct_) {
        std::memcpy(out_.row(y), out_.row(y - 1), size_t(out_.width) * sizeof(uint32_t));
        return;
    }
    for (int x = 0; x < out_.width; ++x) WriteRgb(out_, x, y, previous_[size_t(x)]);
}

}  // namespace ov::stereo
