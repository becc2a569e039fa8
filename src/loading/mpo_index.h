// The index of a multi-picture file: the "MPF" APP2 segment of its first
// JPEG lists every image of the file with its kind, size and place. The
// viewer takes a stereo pair from it: the first image for the left eye, the
// second view for the right.
#ifndef VIEWER_LOADING_MPO_INDEX_H
#define VIEWER_LOADING_MPO_INDEX_H

#include <stdio.h>

#include "platform/win32.h"

// Why an MPO file gives no picture; MPO_PAIR_FOUND when it does.
enum MpoVerdict {
    MPO_PAIR_FOUND = 0,
    MPO_NO_INDEX,
    MPO_TOO_FEW_IMAGES,
    MPO_NO_SECOND_VIEW,
    MPO_OUTSIDE_FILE,
    MPO_SIZES_DIFFER,
    MPO_TOO_LARGE,
    MPO_UNSUPPORTED_COLOURS,
    MPO_UNDECODABLE,
    MPO_NO_MEMORY
};

// The two images as byte ranges of the file.
typedef struct MpoPairTag {
    uint64_t leftStart;
    uint64_t leftSize;
    uint64_t rightStart;
    uint64_t rightSize;
} MpoPair;

// Image kinds, the low 24 bits of an entry's attribute.
#define MPO_KIND_MASK 0x00FFFFFFu
#define MPO_KIND_DISPARITY 0x00020002u

// The pair from an MP header (the byte-order mark onwards, `length` bytes)
// that stands at `headerPosition` of a file of `fileSize` bytes; image
// offsets count from that mark. Every range is checked against the file.
int ReadMpoPairFromHeader(const BYTE* header, DWORD length, uint64_t headerPosition, uint64_t fileSize, MpoPair* pair);

// Finds the MP header among the first JPEG's segments before its scan and
// reads the pair from it. The stream's position is left anywhere.
int ReadMpoPair(FILE* stream, MpoPair* pair);

// The short English reason for a verdict, for the debug output.
const char* MpoVerdictText(int verdict);

#endif
