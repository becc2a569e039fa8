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

/* The swap runs once for every decoded row, and the plain loop costs about
   twice what the shuffle does: a seventh of the decoding against a
   fourteenth, which is the difference between meeting the loading target
   and not (bench/row_loops_bench).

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

/* Sixty-four pixels are 192 bytes, three 64-byte vectors; a two-table byte
   permute takes any of 128 bytes, so each output vector is one permute of
   the 128 input bytes around it (the middle one from a window that starts
   half a vector in). It does the whole swap in a third of the shuffle's
   time, which the Page Down and loading targets need (bench/loading_bench,
   bench/row_loops_bench). Entry j of each table is the input byte, counted
   from its window, that output byte j of that vector takes. */
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int SwapRgbRowAvx512(BYTE* target, const BYTE* source,
                                                                            DWORD width) {
    if (!__builtin_cpu_supports("avx512vbmi")) return 0;
    alignas(64) static const unsigned char order[3][64] = {
        {
            2,  1,  0,  5,  4,  3,  8,  7,  6,  11, 10, 9,  14, 13, 12, 17, 16, 15, 20, 19, 18, 23,
            22, 21, 26, 25, 24, 29, 28, 27, 32, 31, 30, 35, 34, 33, 38, 37, 36, 41, 40, 39, 44, 43,
            42, 47, 46, 45, 50, 49, 48, 53, 52, 51, 56, 55, 54, 59, 58, 57, 62, 61, 60, 65,
        },
        {
            32, 31, 36, 35, 34, 39, 38, 37, 42, 41, 40, 45, 44, 43, 48, 47, 46, 51, 50, 49, 54, 53,
            52, 57, 56, 55, 60, 59, 58, 63, 62, 61, 66, 65, 64, 69, 68, 67, 72, 71, 70, 75, 74, 73,
            78, 77, 76, 81, 80, 79, 84, 83, 82, 87, 86, 85, 90, 89, 88, 93, 92, 91, 96, 95,
        },
        {
            62,  67,  66,  65,  70,  69,  68,  73,  72,  71,  76,  75,  74,  79,  78,  77,
            82,  81,  80,  85,  84,  83,  88,  87,  86,  91,  90,  89,  94,  93,  92,  97,
            96,  95,  100, 99,  98,  103, 102, 101, 106, 105, 104, 109, 108, 107, 112, 111,
            110, 115, 114, 113, 118, 117, 116, 121, 120, 119, 124, 123, 122, 127, 126, 125,
        }};
    const __m512i order0 = _mm512_load_si512(order[0]);
    const __m512i order1 = _mm512_load_si512(order[1]);
    const __m512i order2 = _mm512_load_si512(order[2]);
    DWORD x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m512i first = _mm512_loadu_si512(source);
        const __m512i second = _mm512_loadu_si512(source + 64);
        const __m512i third = _mm512_loadu_si512(source + 128);
        const __m512i middleLow = _mm512_loadu_si512(source + 32);
        const __m512i middleHigh = _mm512_loadu_si512(source + 96);
        _mm512_storeu_si512(target, _mm512_permutex2var_epi8(first, order0, second));
        _mm512_storeu_si512(target + 64, _mm512_permutex2var_epi8(middleLow, order1, middleHigh));
        _mm512_storeu_si512(target + 128, _mm512_permutex2var_epi8(second, order2, third));
        source += 192;
        target += 192;
    }
    if (!SwapRgbRowSsse3(target, source, width - x)) SwapRgbRowPlain(target, source, width - x);
    return 1;
}

#else

int SwapRgbRowSsse3(BYTE* target, const BYTE* source, DWORD width) {
    (void)target;
    (void)source;
    (void)width;
    return 0;
}

int SwapRgbRowAvx512(BYTE* target, const BYTE* source, DWORD width) {
    (void)target;
    (void)source;
    (void)width;
    return 0;
}

#endif

void SwapRgbRow(BYTE* target, const BYTE* source, DWORD width) {
    if (SwapRgbRowAvx512(target, source, width)) return;
    if (!SwapRgbRowSsse3(target, source, width)) SwapRgbRowPlain(target, source, width);
}
