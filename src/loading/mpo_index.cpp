/*
 * Finds a stereo pair's byte ranges without decoding any image. ReadMpoPair walks the first JPEG's
 * segments to the MP header, loads it and hands it to ReadMpoPairFromHeader, which works on those
 * bytes alone. Read16 and Read32 check no bounds, so an offset taken from the header must pass
 * Holds before they follow it. The pair is filled in only when the verdict is MPO_PAIR_FOUND.
 */
#include "loading/mpo_index.h"

#include <stdlib.h>
#include <string.h>

#define TAG_NUMBER_OF_IMAGES 0xB001
#define TAG_MP_ENTRY 0xB002
#define TYPE_SHORT 3
#define ENTRY_BYTES 16
#define IFD_FIELD_BYTES 12

typedef struct HeaderReaderTag {
    const BYTE* bytes;
    DWORD length;
    int bigEndian;
} HeaderReader;

static DWORD Read16(const HeaderReader* reader, DWORD at) {
    const BYTE* p = reader->bytes + at;
    return reader->bigEndian ? (DWORD)(p[0] << 8 | p[1]) : (DWORD)(p[1] << 8 | p[0]);
}

static DWORD Read32(const HeaderReader* reader, DWORD at) {
    const BYTE* p = reader->bytes + at;
    // The bytes are widened before the shift: as a plain int, a top byte of 0x80 or more would
    // overflow at 24 bits.
    if (reader->bigEndian) return (DWORD)p[0] << 24 | (DWORD)p[1] << 16 | (DWORD)p[2] << 8 | p[3];
    return (DWORD)p[3] << 24 | (DWORD)p[2] << 16 | (DWORD)p[1] << 8 | p[0];
}

// Whether `count` bytes from `at` lie inside the header, without overflow.
static int Holds(const HeaderReader* reader, uint64_t at, uint64_t count) {
    return at <= reader->length && count <= reader->length - at;
}

// The image that follows the first as its other view: the first one of the
// disparity kind; where the file gives no kinds at all, simply the second.
static int FindSecondView(const HeaderReader* reader, DWORD entries, DWORD count) {
    int kindsGiven = 0;
    for (DWORD i = 1; i < count; i++) {
        DWORD kind = Read32(reader, entries + i * ENTRY_BYTES) & MPO_KIND_MASK;
        if (kind == MPO_KIND_DISPARITY) return (int)i;
        // Another stated kind turns off the fallback to entry 1, so such a file yields -1 instead
        // of an unrelated image.
        if (kind != 0) kindsGiven = 1;
    }
    return kindsGiven ? -1 : 1;
}

int ReadMpoPairFromHeader(const BYTE* header, DWORD length, uint64_t headerPosition, uint64_t fileSize, MpoPair* pair) {
    HeaderReader reader = {header, length, 0};
    if (length < 8) return MPO_NO_INDEX;
    if (memcmp(header, "II\x2A\0", 4) == 0)
        reader.bigEndian = 0;
    else if (memcmp(header, "MM\0\x2A", 4) == 0)
        reader.bigEndian = 1;
    else
        return MPO_NO_INDEX;

    DWORD ifd = Read32(&reader, 4);
    if (!Holds(&reader, ifd, 2)) return MPO_NO_INDEX;
    DWORD fields = Read16(&reader, ifd);
    // Computed in 64 bits so that it cannot wrap; once it passes, the field addresses in the loop
    // stay within the header.
    if (!Holds(&reader, (uint64_t)ifd + 2, (uint64_t)fields * IFD_FIELD_BYTES)) return MPO_NO_INDEX;

    int haveEntries = 0;
    // Stands for no stated count, leaving the entry table's size to decide.
    uint64_t stated = UINT64_MAX;
    DWORD entryBytes = 0, entries = 0;
    for (DWORD f = 0; f < fields; f++) {
        DWORD at = ifd + 2 + f * IFD_FIELD_BYTES;
        DWORD tag = Read16(&reader, at);
        if (tag == TAG_NUMBER_OF_IMAGES) {
            // A SHORT fills only the first two of the four value bytes: a big-endian 2 read as 32
            // bits would come out as 0x20000.
            stated = Read16(&reader, at + 2) == TYPE_SHORT ? Read16(&reader, at + 8) : Read32(&reader, at + 8);
        } else if (tag == TAG_MP_ENTRY) {
            haveEntries = 1;
            entryBytes = Read32(&reader, at + 4);
            entries = Read32(&reader, at + 8);
        }
    }
    if (!haveEntries) return MPO_NO_INDEX;

    // The smaller count wins: 40 bytes hold two whole entries even where three are stated, and the
    // spare 8 are ignored.
    uint64_t count = entryBytes / ENTRY_BYTES;
    if (stated < count) count = stated;
    if (count < 2) return MPO_TOO_FEW_IMAGES;
    if (!Holds(&reader, entries, count * ENTRY_BYTES)) return MPO_NO_INDEX;

    int second = FindSecondView(&reader, entries, (DWORD)count);
    if (second < 0) return MPO_NO_SECOND_VIEW;

    // The first image starts the file; its own offset is 0 by definition.
    DWORD leftSize = Read32(&reader, entries + 4);
    DWORD rightAt = entries + (DWORD)second * ENTRY_BYTES;
    DWORD rightSize = Read32(&reader, rightAt + 4);
    DWORD rightOffset = Read32(&reader, rightAt + 8);
    uint64_t rightStart = headerPosition + rightOffset;
    if (leftSize == 0 || leftSize > fileSize) return MPO_OUTSIDE_FILE;
    // The start is tested before the subtraction, which could otherwise wrap: in a 1000-byte file
    // a start of 900 leaves room for at most 100 bytes.
    if (rightOffset == 0 || rightSize == 0 || rightStart > fileSize || rightSize > fileSize - rightStart)
        return MPO_OUTSIDE_FILE;

    pair->leftStart = 0;
    pair->leftSize = leftSize;
    pair->rightStart = rightStart;
    pair->rightSize = rightSize;
    return MPO_PAIR_FOUND;
}

static int ReadBytes(FILE* stream, BYTE* target, size_t count) { return fread(target, 1, count, stream) == count; }

// Walks the first JPEG's marker segments up to its scan. On success the
// stream stands at the MP header and *length is its size.
static int FindMpoHeader(FILE* stream, DWORD* length) {
    BYTE bytes[4];
    if (fseek(stream, 0, SEEK_SET) != 0 || !ReadBytes(stream, bytes, 2) || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return 0;
    for (;;) {
        int c = getc(stream);
        if (c != 0xFF) return 0;
        while (c == 0xFF) c = getc(stream);
        if (c == EOF || c == 0xDA || c == 0xD9) return 0;
        // These markers stand alone; reading a length here would swallow the marker that follows.
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;
        if (!ReadBytes(stream, bytes, 2)) return 0;
        long segment = bytes[0] << 8 | bytes[1];
        // The length counts its own two bytes, so a smaller value would make the skip below go
        // backwards.
        if (segment < 2) return 0;
        segment -= 2;
        // Other data may use this marker too, so the four name bytes decide. They come off the
        // length so that the skip still lands on the next marker.
        if (c == 0xE2 && segment >= 4) {
            if (!ReadBytes(stream, bytes, 4)) return 0;
            segment -= 4;
            if (memcmp(bytes, "MPF\0", 4) == 0) {
                *length = (DWORD)segment;
                return 1;
            }
        }
        if (fseek(stream, segment, SEEK_CUR) != 0) return 0;
    }
}

int ReadMpoPair(FILE* stream, MpoPair* pair) {
    if (fseek(stream, 0, SEEK_END) != 0) return MPO_NO_INDEX;
    long fileSize = ftell(stream);
    DWORD length = 0;
    if (fileSize < 0 || !FindMpoHeader(stream, &length)) return MPO_NO_INDEX;
    long headerPosition = ftell(stream);
    // At most 65529 bytes: 65535 less the length field and the name. An empty header still asks
    // for one byte, so null can only mean failure.
    BYTE* header = (BYTE*)malloc(length > 0 ? length : 1);
    if (header == NULL) return MPO_NO_MEMORY;
    int verdict = MPO_NO_INDEX;
    if (headerPosition >= 0 && ReadBytes(stream, header, length))
        verdict = ReadMpoPairFromHeader(header, length, (uint64_t)headerPosition, (uint64_t)fileSize, pair);
    free(header);
    return verdict;
}

const char* MpoVerdictText(int verdict) {
    switch (verdict) {
    case MPO_PAIR_FOUND:
        return "a stereo pair";
    case MPO_NO_INDEX:
        return "no readable MP index";
    case MPO_TOO_FEW_IMAGES:
        return "fewer than two images";
    case MPO_NO_SECOND_VIEW:
        return "no second view of the scene";
    case MPO_OUTSIDE_FILE:
        return "an image outside the file";
    case MPO_SIZES_DIFFER:
        return "images of different sizes";
    case MPO_TOO_LARGE:
        return "a picture too large";
    case MPO_UNSUPPORTED_COLOURS:
        return "an image neither grey nor colour";
    case MPO_UNDECODABLE:
        return "an image that cannot be decoded";
    // Covers MPO_NO_MEMORY; a new verdict without its own case would get this text too.
    default:
        return "no memory for the picture";
    }
}
