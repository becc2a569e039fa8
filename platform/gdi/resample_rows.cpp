/*
 * Converts, filters and packs rows of pixels for resampling. Each public function first offers its
 * row to an AVX2 loop, which returns how many pixels it finished, and the plain loop then starts
 * from that count. The tail of a row, or the whole row where the vector loop is not compiled in,
 * not supported or switched off, therefore takes the plain path. The loops index every array from
 * the start of the row, so both can share the same pointers. The only state kept between calls is
 * the switch and the processor test; the buffers belong to the caller.
 */
#include "platform/gdi/resample_rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OV_RESAMPLE_AVX2 1
#endif

namespace ov::resample {
namespace {

// Arithmetic on this vector type works on all four floats at once, and a single float operand,
// such as a weight, is spread to the four.
typedef float F4 __attribute__((vector_size(16)));

// Copied with memcpy because p promises only the alignment of a float, while reading through an F4
// pointer would demand 16 bytes.
F4 Load(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }

// Adding a half before truncating rounds to the nearest: 99.6 becomes 100.1, then 100. The clamp
// is needed because negative weights can push a sum outside the byte range, and converting a
// negative float to unsigned is undefined. The fourth float is dropped, so the top byte stays 0.
uint32_t Pack(F4 v) {
    auto channel = [](float c) { return uint32_t(std::clamp(c + 0.5f, 0.f, 255.f)); };
    return channel(v[2]) << 16 | channel(v[1]) << 8 | channel(v[0]);
}

// Pixel k has its own run of weights starting at k * taps: with 6 taps, pixel 2 uses weights 12 to
// 17.
void AcrossPlain(const float* in, const int* first, const float* weights, int taps, int from, int columns, float* out) {
    for (int k = from; k < columns; ++k) {
        const float* p = in + size_t(first[k]) * 4;
        const float* w = weights + size_t(k) * size_t(taps);
        F4 acc = {0, 0, 0, 0};
        for (int t = 0; t < taps; ++t) acc += Load(p + 4 * t) * w[t];
        Store(out + size_t(k) * 4, acc);
    }
}

// All columns share one set of weights. The sum starts from rows[0], so taps must be at least 1.
void DownPlain(const float* const* rows, const float* w, int taps, int from, int columns, uint32_t* out) {
    for (int k = from; k < columns; ++k) {
        F4 acc = Load(rows[0] + size_t(k) * 4) * w[0];
        for (int t = 1; t < taps; ++t) acc += Load(rows[t] + size_t(k) * 4) * w[t];
        out[k] = Pack(acc);
    }
}

void FloatsPlain(const uint8_t* bgr, int from, int count, float* out) {
    for (int i = from; i < count; ++i) {
        const uint8_t* p = bgr + size_t(i) * 3;
        float* o = out + size_t(i) * 4;
        o[0] = p[0];
        o[1] = p[1];
        o[2] = p[2];
        o[3] = 0;
    }
}

// Relaxed reads are enough, since the flag guards no other data.
std::atomic<bool> gVectorRows{true};

#ifdef OV_RESAMPLE_AVX2
bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return have && gVectorRows.load(std::memory_order_relaxed);
}

// Two output pixels a step, one in each 128-bit lane. `Taps` is the tap
// count where it is known when compiled (the four of enlarging), else 0.
template <int Taps>
__attribute__((target("avx2,fma"))) int AcrossAvx2(const float* in, const int* first, const float* weights, int taps,
                                                   int columns, float* out) {
    // Makes the count a constant the compiler can unroll; a nonzero Taps must equal the count
    // passed in.
    if (Taps) taps = Taps;
    int k = 0;
    for (; k + 2 <= columns; k += 2) {
        const float* a = in + size_t(first[k]) * 4;
        const float* b = in + size_t(first[k + 1]) * 4;
        const float* wa = weights + size_t(k) * size_t(taps);
        const float* wb = wa + taps;
        __m256 acc = _mm256_setzero_ps();
        for (int t = 0; t < taps; ++t) {
            // The two pixels read from unrelated places with separate weights, so each lane is
            // loaded on its own.
            const __m256 v =
                _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a + 4 * t)), _mm_loadu_ps(b + 4 * t), 1);
            const __m256 w = _mm256_set_m128(_mm_set1_ps(wb[t]), _mm_set1_ps(wa[t]));
            acc = _mm256_fmadd_ps(v, w, acc);
        }
        _mm256_storeu_ps(out + size_t(k) * 4, acc);
    }
    return k;
}

// Four pixels a step: twelve bytes spread to one a 32-bit lane, the fourth
// of each pixel zero. The last pixels are left to the plain loop, so that
// no load reads past the row.
__attribute__((target("avx2,fma"))) int FloatsAvx2(const uint8_t* bgr, int count, float* out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    // Each load takes 16 bytes though only 12 are used. Five remaining pixels are 15 bytes, one
    // too few, so six are required: with 10 pixels the steps start at 0 and 4, and the last two
    // are left over.
    for (; i + 6 <= count; i += 4) {
        const __m128i bytes =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + size_t(i) * 3)), spread);
        _mm256_storeu_ps(out + size_t(i) * 4, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)));
        // The widening takes only the low eight bytes, so pixels three and four are shifted down
        // first.
        _mm256_storeu_ps(out + size_t(i) * 4 + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
    }
    return i;
}

template <int Taps>
__attribute__((target("avx2,fma"))) int DownAvx2(const float* const* rows, const float* w, int taps, int columns,
                                                 uint32_t* out) {
    if (Taps) taps = Taps;
    int k = 0;
    for (; k + 2 <= columns; k += 2) {
        const size_t at = size_t(k) * 4;
        __m256 acc = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + at), _mm256_set1_ps(w[0]));
        for (int t = 1; t < taps; ++t) acc = _mm256_fmadd_ps(_mm256_loadu_ps(rows[t] + at), _mm256_set1_ps(w[t]), acc);
        // Rounded to the nearest; the packs saturate into 0..255.
        const __m256i whole = _mm256_cvtps_epi32(acc);
        // The halves are passed low then high, which keeps the two pixels in order.
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
    }
    return k;
}
#endif

}  // namespace

void UseVectorRows(bool use) { gVectorRows = use; }

void Bgr24ToFloats(const uint8_t* bgr, int count, float* out) {
    int done = 0;
#ifdef OV_RESAMPLE_AVX2
    if (HaveAvx2()) done = FloatsAvx2(bgr, count, out);
#endif
    FloatsPlain(bgr, done, count, out);
}

void FilterAcross(const float* in, const int* first, const float* weights, int taps, int columns, float* out) {
    int done = 0;
#ifdef OV_RESAMPLE_AVX2
    if (HaveAvx2())
        done = taps == 4 ? AcrossAvx2<4>(in, first, weights, taps, columns, out)
                         : AcrossAvx2<0>(in, first, weights, taps, columns, out);
#endif
    AcrossPlain(in, first, weights, taps, done, columns, out);
}

void FilterDown(const float* const* rows, const float* w, int taps, int columns, uint32_t* out) {
    int done = 0;
#ifdef OV_RESAMPLE_AVX2
    if (HaveAvx2())
        done = taps == 4 ? DownAvx2<4>(rows, w, taps, columns, out) : DownAvx2<0>(rows, w, taps, columns, out);
#endif
    DownPlain(rows, w, taps, done, columns, out);
}

}  // namespace ov::resample
