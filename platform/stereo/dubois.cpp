// The red-cyan least-squares anaglyph: each output pixel is a projection
// of the six linear-light channels of the two eyes.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
// GCC's AVX-512 header trips its own uninitialised-value warning (a
// placeholder operand of the unmasked forms).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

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

    const float* decodeTable() const { return decode_; }
    const float* thresholds() const { return threshold_; }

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
    // 32 bits wide so that the vector path can gather them.
    uint8_t start_[kBuckets];
};

// What each 8-bit channel value of each eye adds to the output's red,
// green and blue in linear light: the matrices folded into the decoding.
// The vector path multiplies the decoded value by the matrix entry instead;
// both round the same float product.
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

inline uint32_t DuboisPixel(const DuboisTables& t, uint32_t l, uint32_t r) {
    const float* p[6] = {t.part[0][l >> 16 & 0xFF], t.part[1][l >> 8 & 0xFF], t.part[2][l & 0xFF],
                         t.part[3][r >> 16 & 0xFF], t.part[4][r >> 8 & 0xFF], t.part[5][r & 0xFF]};
    float sum[4];
    for (int c = 0; c < 4; ++c) sum[c] = ((p[0][c] + p[1][c]) + (p[2][c] + p[3][c])) + (p[4][c] + p[5][c]);
    return t.light.Encode(std::clamp(sum[0], 0.0f, 1.0f)) << 16 | t.light.Encode(std::clamp(sum[1], 0.0f, 1.0f)) << 8 |
           t.light.Encode(std::clamp(sum[2], 0.0f, 1.0f));
}

uint32_t Widen5(uint32_t v) { return v << 3 | v >> 2; }
uint32_t Widen6(uint32_t v) { return v << 2 | v >> 4; }

void DuboisRow565Scalar(const DuboisTables& t, const uint16_t* l, const uint16_t* r, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = DuboisPixel(t, WidenRgb565<uint32_t>(l[i]), WidenRgb565<uint32_t>(r[i]));
}

void DuboisRowScalar(const DuboisTables& t, const uint32_t* l, const uint32_t* r, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = DuboisPixel(t, l[i], r[i]);
}

#if defined(__x86_64__)
#define OV_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// Sixteen pixels a step, with every table held in vector registers and read
// by permutes: gathers are slow on many processors, and microcode
// mitigations make them slower still. The decoded values are the portable
// path's, the products are summed in its order and without fused
// multiply-adds (which would round differently; the build turns them off
// for this file), and the encoding counts the thresholds at or below each
// value as the bucket table does, so both paths give the same codes.
class Avx512Dubois {
public:
    // Shifts as vector operations: GCC's shift intrinsics warn of an
    // uninitialised value inside its own header.
    OV_AVX512 __attribute__((always_inline)) static __m512i Right(__m512i v, int bits) {
        return __m512i(__v16su(v) >> bits);
    }
    OV_AVX512 __attribute__((always_inline)) static __m512i Left(__m512i v, int bits) {
        return __m512i(__v16su(v) << bits);
    }

    OV_AVX512 explicit Avx512Dubois(const LinearLight& light) {
        const float* decode = light.decodeTable();
        for (int i = 0; i < 16; ++i) decode_[i] = _mm512_loadu_ps(decode + 16 * i);
        float levels[64];
        for (int v = 0; v < 32; ++v) levels[v] = decode[Widen5(uint32_t(v))];
        for (int i = 0; i < 2; ++i) decode5_[i] = _mm512_loadu_ps(levels + 16 * i);
        for (int v = 0; v < 64; ++v) levels[v] = decode[Widen6(uint32_t(v))];
        for (int i = 0; i < 4; ++i) decode6_[i] = _mm512_loadu_ps(levels + 16 * i);
        // Thresholds by binary-search level: the level of step s probes
        // threshold j * 2s + s - 1, where j is the position found so far
        // divided by 2s.
        const float* threshold = light.thresholds();
        for (int level = 0; level < 8; ++level) {
            const int step = 128 >> level;
            float entries[128] = {};
            for (int j = 0; j < 128 / step; ++j) entries[j] = threshold[j * 2 * step + step - 1];
            for (int v = 0; v < 8; ++v) levels_[level][v] = _mm512_loadu_ps(entries + 16 * v);
        }
    }

    OV_AVX512 void Row(const uint32_t* l, const uint32_t* r, uint32_t* out, int n) const {
        for (int i = 0; i < n; i += 16) {
            const __mmask16 lanes = Lanes(n - i);
            const __m512i lp = _mm512_maskz_loadu_epi32(lanes, l + i);
            const __m512i rp = _mm512_maskz_loadu_epi32(lanes, r + i);
            const __m512 eyes[6] = {
                Decode(Right(lp, 16)), Decode(Right(lp, 8)), Decode(lp),
                Decode(Right(rp, 16)), Decode(Right(rp, 8)), Decode(rp),
            };
            _mm512_mask_storeu_epi32(out + i, lanes, Project(eyes));
        }
    }

    // RGB565 eyes decode through tables of their 32 or 64 widened levels.
    OV_AVX512 void Row565(const uint16_t* l, const uint16_t* r, uint32_t* out, int n) const {
        for (int i = 0; i < n; i += 16) {
            const __mmask16 lanes = Lanes(n - i);
            const __m512i lp = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(lanes, l + i));
            const __m512i rp = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(lanes, r + i));
            const __m512 eyes[6] = {
                Lookup128(decode5_, Right(lp, 11), 2), Lookup128(decode6_, Right(lp, 5), 4), Lookup128(decode5_, lp, 2),
                Lookup128(decode5_, Right(rp, 11), 2), Lookup128(decode6_, Right(rp, 5), 4), Lookup128(decode5_, rp, 2),
            };
            _mm512_mask_storeu_epi32(out + i, lanes, Project(eyes));
        }
    }

private:
    // Picks table[index] for the low 7 bits of index from eight registers of
    // sixteen entries each (lookups of fewer entries stop early).
    OV_AVX512 __attribute__((always_inline)) static __m512 Lookup128(const __m512* table, __m512i index,
                                                                     int registers) {
        if (registers == 1) return _mm512_permutexvar_ps(index, table[0]);
        __m512 pairs[4];
        for (int q = 0; q < registers / 2; ++q) {
            pairs[q] = _mm512_permutex2var_ps(table[2 * q], index, table[2 * q + 1]);
        }
        if (registers == 2) return pairs[0];
        const __mmask16 bit5 = _mm512_test_epi32_mask(index, _mm512_set1_epi32(32));
        const __m512 low = _mm512_mask_blend_ps(bit5, pairs[0], pairs[1]);
        if (registers == 4) return low;
        const __m512 high = _mm512_mask_blend_ps(bit5, pairs[2], pairs[3]);
        return _mm512_mask_blend_ps(_mm512_test_epi32_mask(index, _mm512_set1_epi32(64)), low, high);
    }

    OV_AVX512 __attribute__((always_inline)) static __mmask16 Lanes(int left) {
        return left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
    }

    // The six decoded channels (left red, green, blue, right red, green,
    // blue) projected and encoded as 0x00RRGGBB.
    OV_AVX512 __attribute__((always_inline)) __m512i Project(const __m512* eye) const {
        __m512i codes[3];
        for (int c = 0; c < 3; ++c) {
            __m512 p[6];
            for (int k = 0; k < 6; ++k) {
                const float m = k < 3 ? kDuboisLeft[c][k] : kDuboisRight[c][k - 3];
                p[k] = _mm512_mul_ps(_mm512_set1_ps(m), eye[k]);
            }
            const __m512 sum = _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(p[0], p[1]), _mm512_add_ps(p[2], p[3])),
                                             _mm512_add_ps(p[4], p[5]));
            codes[c] = Encode(_mm512_min_ps(_mm512_max_ps(sum, _mm512_setzero_ps()), _mm512_set1_ps(1.0f)));
        }
        return _mm512_or_si512(_mm512_or_si512(Left(codes[0], 16), Left(codes[1], 8)), codes[2]);
    }

    // The low byte of each lane, decoded.
    OV_AVX512 __attribute__((always_inline)) __m512 Decode(__m512i value) const {
        const __m512 low = Lookup128(decode_, value, 8), high = Lookup128(decode_ + 8, value, 8);
        return _mm512_mask_blend_ps(_mm512_test_epi32_mask(value, _mm512_set1_epi32(128)), low, high);
    }

    OV_AVX512 __attribute__((always_inline)) __m512i Encode(__m512 linear) const {
        __m512i position = _mm512_setzero_si512();
#pragma GCC unroll 8
        for (int level = 0; level < 8; ++level) {
            const int step = 128 >> level;
            const int registers = level <= 4 ? 1 : 1 << (level - 4);
            const __m512i j = Right(position, 8 - level);
            const __m512 threshold = Lookup128(levels_[level], j, registers);
            const __mmask16 above = _mm512_cmp_ps_mask(linear, threshold, _CMP_GE_OQ);
            position = _mm512_mask_add_epi32(position, above, position, _mm512_set1_epi32(step));
        }
        return position;
    }

    __m512 decode_[16];
    __m512 decode5_[2];
    __m512 decode6_[4];
    __m512 levels_[8][8];
};

bool vectorUnitsAllowed = true;

bool HaveAvx512() {
    if (!vectorUnitsAllowed) return false;
    static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vl");
    return have;
}

OV_AVX512 const Avx512Dubois& Avx512(const DuboisTables& t) {
    static const Avx512Dubois dubois(t.light);
    return dubois;
}
#undef OV_AVX512
#endif

}  // namespace

void SetVectorUnitsAllowed(bool allowed) {
#if defined(__x86_64__)
    vectorUnitsAllowed = allowed;
#else
    (void)allowed;
#endif
}

void DuboisRow(const uint32_t* left, const uint32_t* right, uint32_t* out, int n) {
    const DuboisTables& t = Tables();
#if defined(__x86_64__)
    if (HaveAvx512()) return Avx512(t).Row(left, right, out, n);
#endif
    DuboisRowScalar(t, left, right, out, n);
}

void DuboisRow565(const uint16_t* left, const uint16_t* right, uint32_t* out, int n) {
    const DuboisTables& t = Tables();
#if defined(__x86_64__)
    if (HaveAvx512()) return Avx512(t).Row565(left, right, out, n);
#endif
    DuboisRow565Scalar(t, left, right, out, n);
}

}  // namespace ov::stereo
