// Anaglyphs: both eyes in one frame, told apart by coloured glasses (red
// for the left eye, cyan for the right).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/stereo/compose_internal.h"

namespace ov::stereo {
namespace {

// Red-cyan least-squares projection matrices from E. Dubois, "Conversion of
// a Stereo Pair to Anaglyph with the Least-Squares Projection Method"
// (2009). They act on linear-light RGB, so the pixels are decoded from sRGB
// before and encoded after. Rows give the output's red, green and blue.
constexpr float kDuboisLeft[3][3] = {
    {0.437f, 0.449f, 0.164f},
    {-0.062f, -0.062f, -0.024f},
    {-0.048f, -0.050f, -0.017f},
};
constexpr float kDuboisRight[3][3] = {
    {-0.011f, -0.032f, -0.007f},
    {0.377f, 0.761f, 0.009f},
    {-0.026f, -0.093f, 1.234f},
};

double DecodeSrgb(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// sRGB in linear light, and back. Encoding gives the nearest 8-bit code,
// as rounding the exact curve would (only values within a float's rounding
// of a halfway point can differ). Buckets of linear light are cut by the
// float's exponent and top seven mantissa bits, so each is at most 1/128 of
// its value wide: narrower everywhere than the gap between neighbouring
// codes, and few enough to stay in the first-level cache. The table gives the code at a bucket's low
// end; one comparison with the threshold halfway to the next code settles
// the rest.
class LinearLight {
public:
    LinearLight() {
        for (int i = 0; i < 256; ++i) decode_[i] = float(DecodeSrgb(i / 255.0));
        for (int k = 0; k < 255; ++k) threshold_[k] = float(DecodeSrgb((k + 0.5) / 255.0));
        threshold_[255] = 2.0f;  // above every clamped value
        int code = 0;
        for (uint32_t b = 0; b < kBuckets; ++b) {
            const float low = FromBits((b + kFirstBucket) << 16);
            while (code < 255 && threshold_[code] <= low) ++code;
            start_[b] = uint8_t(code);
        }
    }

    float Decode(uint32_t value) const { return decode_[value]; }

    // `linear` within [0, 1]. Below the first bucket (2^-14) lies only code 0.
    uint32_t Encode(float linear) const {
        uint32_t bits;
        std::memcpy(&bits, &linear, sizeof bits);
        const uint32_t high = bits >> 16;
        const uint32_t b = high < kFirstBucket ? 0 : high - kFirstBucket;
        const uint32_t code = start_[b];
        return code + (linear >= threshold_[code] ? 1 : 0);
    }

private:
    static float FromBits(uint32_t bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // The top 16 bits of 2^-14 and of 1.0f.
    static constexpr uint32_t kFirstBucket = (127 - 14) << 7;
    static constexpr uint32_t kBuckets = (127 << 7) - kFirstBucket + 1;
    float decode_[256];
    float threshold_[256];
    uint8_t start_[kBuckets];
};

// What each 8-bit channel value of each eye adds to the output's red,
// green and blue in linear light: the matrices folded into the decoding.
struct DuboisTables {
    LinearLight light;
    alignas(16) float part[6][256][4];

    DuboisTables() {
        for (int k = 0; k < 6; ++k) {
            const float(*matrix)[3] = k < 3 ? kDuboisLeft : kDuboisRight;
            for (int v = 0; v < 256; ++v) {
                const float linear = light.Decode(uint32_t(v));
                for (int c = 0; c < 3; ++c) part[k][v][c] = matrix[c][k % 3] * linear;
                part[k][v][3] = 0.0f;
            }
        }
    }
};

const DuboisTables& Tables() {
    static const DuboisTables tables;
    return tables;
}

__attribute__((always_inline)) inline uint32_t Dubois(uint32_t l, uint32_t r) {
    const DuboisTables& t = Tables();
    const float* p[6] = {t.part[0][l >> 16 & 0xFF], t.part[1][l >> 8 & 0xFF], t.part[2][l & 0xFF],
                         t.part[3][r >> 16 & 0xFF], t.part[4][r >> 8 & 0xFF], t.part[5][r & 0xFF]};
    float sum[4];
    for (int c = 0; c < 4; ++c) sum[c] = ((p[0][c] + p[1][c]) + (p[2][c] + p[3][c])) + (p[4][c] + p[5][c]);
    return t.light.Encode(std::clamp(sum[0], 0.0f, 1.0f)) << 16 | t.light.Encode(std::clamp(sum[1], 0.0f, 1.0f)) << 8 |
           t.light.Encode(std::clamp(sum[2], 0.0f, 1.0f));
}

uint32_t PlainColour(uint32_t l, uint32_t r) { return (l & 0xFF0000) | (r & 0x00FFFF); }

// Rec. 601 luma of the gamma-encoded channels, rounded.
uint32_t Luma(uint32_t p) { return ((p >> 16 & 0xFF) * 299 + (p >> 8 & 0xFF) * 587 + (p & 0xFF) * 114 + 500) / 1000; }

uint32_t Gray(uint32_t l, uint32_t r) {
    const uint32_t yr = Luma(r);
    return Luma(l) << 16 | yr << 8 | yr;
}

// Eyes of one size, shown at least as wide as they are: each source pixel
// pair is combined once, and the combined row is then spread over the frame.
template <uint32_t (*Combine)(uint32_t, uint32_t)>
void BlendSourcePixels(const Pixmap& left, const Pixmap& right, Pixmap& out) {
    const EyeSampler ls(left, out.width, out.height), rs(right, out.width, out.height);
    FrameWriter writer(out);
    std::vector<uint32_t> combined(size_t(left.width));
    const int* xs = ls.columns();
    for (int y = 0; y < out.height; ++y) {
        if (y > 0 && ls.sourceRow(y) == ls.sourceRow(y - 1)) {
            writer.RepeatPrevious(y);
            continue;
        }
        const uint32_t* l = ls.Source(y);
        const uint32_t* r = rs.Source(y);
        for (int i = 0; i < left.width; ++i) combined[size_t(i)] = Combine(l[i], r[i]);
        uint32_t* row = writer.Begin(y);
        for (int x = 0; x < out.width; ++x) row[x] = combined[size_t(xs[x])];
        writer.End(y);
    }
}

// Any eyes and frame: each frame pixel combines the two pixels it samples.
template <uint32_t (*Combine)(uint32_t, uint32_t)>
void BlendFramePixels(const Pixmap& left, const Pixmap& right, Pixmap& out) {
    const EyeSampler ls(left, out.width, out.height), rs(right, out.width, out.height);
    FrameWriter writer(out);
    std::vector<uint32_t> lrow(size_t(out.width)), rrow(size_t(out.width));
    for (int y = 0; y < out.height; ++y) {
        if (y > 0 && ls.sourceRow(y) == ls.sourceRow(y - 1) && rs.sourceRow(y) == rs.sourceRow(y - 1)) {
            writer.RepeatPrevious(y);
            continue;
        }
        ls.Row(y, lrow.data());
        rs.Row(y, rrow.data());
        uint32_t* row = writer.Begin(y);
        for (int x = 0; x < out.width; ++x) row[x] = Combine(lrow[size_t(x)], rrow[size_t(x)]);
        writer.End(y);
    }
}

template <uint32_t (*Combine)(uint32_t, uint32_t)>
void Blend(const Pixmap& left, const Pixmap& right, Pixmap& out) {
    const bool sameSize = left.width == right.width && left.height == right.height;
    if (sameSize && left.width > 0 && left.height > 0 && left.bits && right.bits && out.width >= left.width) {
        BlendSourcePixels<Combine>(left, right, out);
    } else {
        BlendFramePixels<Combine>(left, right, out);
    }
}

}  // namespace

void ComposeAnaglyph(Mode mode, const Pixmap& left, const Pixmap& right, Pixmap& out) {
    switch (mode) {
        case Mode::AnaglyphColor:
            Blend<PlainColour>(left, right, out);
            break;
        case Mode::AnaglyphGray:
            Blend<Gray>(left, right, out);
            break;
        default:
            Blend<Dubois>(left, right, out);
            break;
    }
}

}  // namespace ov::stereo
