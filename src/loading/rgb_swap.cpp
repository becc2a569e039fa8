#include "loading/rgb_swap.h"

#include <string.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RGB_SWAP_X86 1
#endif

/* Eight pixels (24 bytes) at a time as three little-endian 64-bit words:
   R G B becomes B G R by moving every first byte of a pixel two places
   down, every third byte two places up and keeping the middle ones, with
   shifts and masks over the three words in place of a byte loop. */
#define SWAP_MASK_A 0x00FF0000FF0000FFull
#define SWAP_MASK_B 0xFF0000FF0000FF00ull
#define SWAP_MASK_C 0x0000FF0000FF0000ull

static void SwapEightPixels(BYTE* target, const BYTE* source)
{
    unsigned long long w0, w1, w2, o0, o1, o2;
    memcpy(&w0, source, 8);
    memcpy(&w1, source + 8, 8);
    memcpy(&w2, source + 16, 8);
    o0 = (w0 & SWAP_MASK_B) | (((w0 >> 16) | (w1 << 48)) & SWAP_MASK_A) | ((w0 << 16) & SWAP_MASK_C);
    o1 = (w1 & SWAP_MASK_C) | (((w1 >> 16) | (w2 << 48)) & SWAP_MASK_B) |
         (((w1 << 16) | (w0 >> 48)) & SWAP_MASK_A);
    o2 = (w2 & SWAP_MASK_A) | ((w2 >> 16) & SWAP_MASK_C) | (((w2 << 16) | (w1 >> 48)) & SWAP_MASK_B);
    memcpy(target, &o0, 8);
    memcpy(target + 8, &o1, 8);
    memcpy(target + 16, &o2, 8);
}

void SwapRgbRowScalar(BYTE* target, const BYTE* source, DWORD width)
{
    DWORD x = 0;
    for (; x + 8 <= width; x += 8) {
        SwapEightPixels(target, source);
        target += 24;
        source += 24;
    }
    for (; x < width; x++) {
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
        target += 3;
        source += 3;
    }
}

#ifdef RGB_SWAP_X86

/* Sixteen pixels are 48 bytes, three whole vectors. Each output vector
   gathers its bytes from its own input vector and the one or two pixels
   that straddle into it from a neighbour; a byte shuffle with the high bit
   set in its index gives zero, so the pieces are simply or-ed together. */
__attribute__((target("ssse3"))) int SwapRgbRowSsse3(BYTE* target, const BYTE* source, DWORD width)
{
    if (!__builtin_cpu_supports("ssse3"))
        return 0;
    const __m128i first0 = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1);
    const __m128i first1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1);
    const __m128i second0 = _mm_setr_epi8(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i second1 = _mm_setr_epi8(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15);
    const __m128i second2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1);
    const __m128i third1 = _mm_setr_epi8(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i third2 = _mm_setr_epi8(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13);
    DWORD x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i in0 = _mm_loadu_si128((const __m128i*)source);
        __m128i in1 = _mm_loadu_si128((const __m128i*)(source + 16));
        __m128i in2 = _mm_loadu_si128((const __m128i*)(source + 32));
        __m128i out0 = _mm_or_si128(_mm_shuffle_epi8(in0, first0), _mm_shuffle_epi8(in1, first1));
        __m128i out1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in0, second0), _mm_shuffle_epi8(in1, second1)),
                                    _mm_shuffle_epi8(in2, second2));
        __m128i out2 = _mm_or_si128(_mm_shuffle_epi8(in1, third1), _mm_shuffle_epi8(in2, third2));
        _mm_storeu_si128((__m128i*)target, out0);
        _mm_storeu_si128((__m128i*)(target + 16), out1);
        _mm_storeu_si128((__m128i*)(target + 32), out2);
        source += 48;
        target += 48;
    }
    SwapRgbRowScalar(target, source, width - x);
    return 1;
}

/* The same shuffles on two groups of sixteen pixels at once: each 128-bit
   lane holds the matching vector of its own group, so the in-lane byte
   shuffle never has to cross lanes. */
__attribute__((target("avx2"))) int SwapRgbRowAvx2(BYTE* target, const BYTE* source, DWORD width)
{
    if (!__builtin_cpu_supports("avx2"))
        return 0;
    const __m256i first0 = _mm256_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1, 2, 1, 0, 5, 4, 3, 8,
                                            7, 6, 11, 10, 9, 14, 13, 12, -1);
    const __m256i first1 = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1);
    const __m256i second0 = _mm256_setr_epi8(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 15,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i second1 = _mm256_setr_epi8(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15, 0, -1, 4, 3, 2, 7,
                                             6, 5, 10, 9, 8, 13, 12, 11, -1, 15);
    const __m256i second2 = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1);
    const __m256i third1 = _mm256_setr_epi8(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 14, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i third2 = _mm256_setr_epi8(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, -1, 3, 2, 1, 6, 5, 4,
                                            9, 8, 7, 12, 11, 10, 15, 14, 13);
    DWORD x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i in0 = _mm256_loadu2_m128i((const __m128i*)(source + 48), (const __m128i*)source);
        __m256i in1 = _mm256_loadu2_m128i((const __m128i*)(source + 64), (const __m128i*)(source + 16));
        __m256i in2 = _mm256_loadu2_m128i((const __m128i*)(source + 80), (const __m128i*)(source + 32));
        __m256i out0 = _mm256_or_si256(_mm256_shuffle_epi8(in0, first0), _mm256_shuffle_epi8(in1, first1));
        __m256i out1 = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(in0, second0), _mm256_shuffle_epi8(in1, second1)),
            _mm256_shuffle_epi8(in2, second2));
        __m256i out2 = _mm256_or_si256(_mm256_shuffle_epi8(in1, third1), _mm256_shuffle_epi8(in2, third2));
        _mm256_storeu2_m128i((__m128i*)(target + 48), (__m128i*)target, out0);
        _mm256_storeu2_m128i((__m128i*)(target + 64), (__m128i*)(target + 16), out1);
        _mm256_storeu2_m128i((__m128i*)(target + 80), (__m128i*)(target + 32), out2);
        source += 96;
        target += 96;
    }
    if (!SwapRgbRowSsse3(target, source, width - x))
        SwapRgbRowScalar(target, source, width - x);
    return 1;
}

#else

int SwapRgbRowSsse3(BYTE* target, const BYTE* source, DWORD width)
{
    (void)target;
    (void)source;
    (void)width;
    return 0;
}

int SwapRgbRowAvx2(BYTE* target, const BYTE* source, DWORD width)
{
    (void)target;
    (void)source;
    (void)width;
    return 0;
}

#endif

void SwapRgbRow(BYTE* target, const BYTE* source, DWORD width)
{
    if (SwapRgbRowAvx2(target, source, width))
        return;
    if (SwapRgbRowSsse3(target, source, width))
        return;
    SwapRgbRowScalar(target, source, width);
}
