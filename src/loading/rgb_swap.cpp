#include "loading/rgb_swap.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define RGB_SWAP_X86 1
#endif

void SwapRgbRowPlain(BYTE* target, const BYTE* source, DWORD width) {
    for (DWORD x = 0; x < width; x++) {
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
        target += 3;
        source += 3;
    }
}

#ifdef RGB_SWAP_X86

/* The swap runs once for every decoded row, and the plain loop costs
   more than twice what the shuffle does, about 0.48 of a decoding against
   0.19 (bench/row_loops_bench), which the loading and Page Down targets
   cannot spare.

   Sixteen pixels are 48 bytes, three whole vectors. Each output vector
   gathers its bytes from its own input vector and the one or two pixels
   that straddle into it from a neighbour; a byte shuffle with the high bit
   set in its index gives zero, so the pieces are simply or-ed together. */
__attribute__((target("ssse3"))) int SwapRgbRowSsse3(BYTE* target, const BYTE* source, DWORD width) {
    if (!__builtin_cpu_supports("ssse3")) return 0;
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
    SwapRgbRowPlain(target, source, width - x);
    return 1;
}

#else

int SwapRgbRowSsse3(BYTE* target, const BYTE* source, DWORD width) {
    (void)target;
    (void)source;
    (void)width;
    return 0;
}

#endif

void SwapRgbRow(BYTE* target, const BYTE* source, DWORD width) {
    if (!SwapRgbRowSsse3(target, source, width)) SwapRgbRowPlain(target, source, width);
}
