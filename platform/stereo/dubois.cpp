// The least-squares anaglyphs: each output pixel is a projection of the
// six linear-light channels of the two eyes, by matrices fitted to one
// kind of glasses and display.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/stereo/compose_internal.h"

namespace ov::stereo {
namespace {

struct ProjectionMatrices {
    float left[3][3];
    float right[3][3];
};

// The projection matrices of E. Dubois's least-squares method, which act
// on linear-light RGB, so the pixels are decoded from sRGB before and
// encoded after. Rows give the output's red, green and blue. Red-cyan: from
// "Conversion of a Stereo Pair to Anaglyph with the Least-Squares
// Projection Method" (2009). Green-magenta and amber-blue: the matrices he
// published in 2010 for an LCD screen and the commonest glasses of those
// colours, fitted the same way.
constexpr ProjectionMatrices kRedCyan = {
    {{0.437f, 0.449f, 0.164f}, {-0.062f, -0.062f, -0.024f}, {-0.048f, -0.050f, -0.017f}},
    {{-0.011f, -0.032f, -0.007f}, {0.377f, 0.761f, 0.009f}, {-0.026f, -0.093f, 1.234f}},
};
constexpr ProjectionMatrices kGreenMagenta = {
    {{-0.062f, -0.158f, -0.039f}, {0.284f, 0.668f, 0.143f}, {-0.015f, -0.027f, 0.021f}},
    {{0.529f, 0.705f, 0.024f}, {-0.016f, -0.015f, -0.065f}, {0.009f, 0.075f, 0.937f}},
};
constexpr ProjectionMatrices kAmberBlue = {
    {{1.062f, -0.205f, 0.299f}, {-0.026f, 0.908f, 0.068f}, {-0.038f, -0.173f, 0.022f}},
    {{-0.016f, -0.123f, -0.017f}, {0.006f, 0.062f, -0.017f}, {0.094f, 0.185f, 0.911f}},
};

double DecodeSrgb(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// sRGB in linear light, and back. Encoding gives the nearest 8-bit code,
// as rounding the exact curve would (only values within a float's rounding
// of a halfway point can differ). Buckets of linear light are cut by the
// float's exponent and top seven mantissa bits, so each is at most 1/128 of
// its value wide: narrower everywhere than the gap between neighbouring
// codes, and few enough to stay in the first-level cache. The table gives
// the code at a bucket's low end; one comparison with the threshold halfway
// to the next code settles the rest.
class LinearLight {
public:
    LinearLight() {
        for (int i = 0; i < 256; ++i) decode_[i] = float(DecodeSrgb(i / 255.0));
        for (int k = 0; k < 255; ++k) threshold_[k] = float(DecodeSrgb((k + 0.5) / 255.0));
        threshold_[255] = 2.0f;  // above every clamped value
        int32_t code = 0;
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
        const int32_t code = start_[b];
        return uint32_t(code + (linear >= threshold_[code] ? 1 : 0));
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

const LinearLight& Light() {
    static const LinearLight light;
    return light;
}

// What each 8-bit channel value of each eye adds to the output's red,
// green and blue in linear light: the matrices folded into the decoding.
struct DuboisTables {
    const LinearLight& light;
    alignas(16) float part[6][256][4];

    explicit DuboisTables(const ProjectionMatrices& m) : light(Light()) {
        for (int k = 0; k < 6; ++k) {
            const float(*matrix)[3] = k < 3 ? m.left : m.right;
            for (int v = 0; v < 256; ++v) {
                const float linear = light.Decode(uint32_t(v));
                for (int c = 0; c < 3; ++c) part[k][v][c] = matrix[c][k % 3] * linear;
                part[k][v][3] = 0.0f;
            }
        }
    }
};

const DuboisTables& Tables(Glasses glasses) {
    static const DuboisTables redCyan(kRedCyan), greenMagenta(kGreenMagenta), amberBlue(kAmberBlue);
    switch (glasses) {
    case Glasses::GreenMagenta:
        return greenMagenta;
    case Glasses::AmberBlue:
        return amberBlue;
    default:
        return redCyan;
    }
}

inline uint32_t DuboisPixel(const DuboisTables& t, uint32_t l, uint32_t r) {
    const float* p[6] = {t.part[0][l >> 16 & 0xFF], t.part[1][l >> 8 & 0xFF], t.part[2][l & 0xFF],
                         t.part[3][r >> 16 & 0xFF], t.part[4][r >> 8 & 0xFF], t.part[5][r & 0xFF]};
    float sum[4];
    for (int c = 0; c < 4; ++c) sum[c] = ((p[0][c] + p[1][c]) + (p[2][c] + p[3][c])) + (p[4][c] + p[5][c]);
    return t.light.Encode(std::clamp(sum[0], 0.0f, 1.0f)) << 16 | t.light.Encode(std::clamp(sum[1], 0.0f, 1.0f)) << 8 |
           t.light.Encode(std::clamp(sum[2], 0.0f, 1.0f));
}

void DuboisRow565Scalar(const DuboisTables& t, const uint16_t* l, const uint16_t* r, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = DuboisPixel(t, WidenRgb565<uint32_t>(l[i]), WidenRgb565<uint32_t>(r[i]));
}

void DuboisRowScalar(const DuboisTables& t, const uint32_t* l, const uint32_t* r, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = DuboisPixel(t, l[i], r[i]);
}

}  // namespace

void DuboisRow(Glasses glasses, const uint32_t* left, const uint32_t* right, uint32_t* out, int n) {
    DuboisRowScalar(Tables(glasses), left, right, out, n);
}

void DuboisRow565(Glasses glasses, const uint16_t* left, const uint16_t* right, uint32_t* out, int n) {
    DuboisRow565Scalar(Tables(glasses), left, right, out, n);
}

}  // namespace ov::stereo
