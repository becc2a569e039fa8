// A multi-picture file's stereo pair decoded into one packed DIB, the left
// eye's image in the left half, as a BMP holds its pair.
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

#include "loading/mpo_decoder.h"
#include "loading/mpo_index.h"
#include "loading/mpo_source.h"
#include "loading/picture.h"
#include "loading/picture_limit.h"
#include "loading/rgb_swap.h"

// Unlike a JPS, an MPO that the library cannot decode is refused: the
// library's message still goes out, then control comes back here.
typedef struct MpoErrorTag {
    struct jpeg_error_mgr pub;
    jmp_buf escape;
} MpoError;

static void EscapeFromLibrary(j_common_ptr decoder) {
    (*decoder->err->output_message)(decoder);
    longjmp(((MpoError*)decoder->err)->escape, 1);
}

typedef struct PairLayoutTag {
    JDIMENSION eyeWidth;
    JDIMENSION height;
    int gray;  // both images grey: an 8-bit DIB with a grey ramp
    size_t bytesPerPixel;
    size_t stride;
    size_t bitsOffset;
} PairLayout;

static int ReadImageHeader(j_decompress_ptr decoder, MpoSource* source, FILE* stream, uint64_t start, uint64_t size) {
    UseMpoSource(decoder, source, stream, start, size);
    jpeg_read_header(decoder, TRUE);
    if (decoder->out_color_space != JCS_GRAYSCALE && decoder->out_color_space != JCS_RGB)
        return MPO_UNSUPPORTED_COLOURS;
    return MPO_PAIR_FOUND;
}

static BYTE* CreatePairBlock(j_decompress_ptr decoder, const PairLayout* layout) {
    size_t size = layout->bitsOffset + layout->stride * layout->height;
    BYTE* block = (BYTE*)HeapAlloc(GetProcessHeap(), 0, size);
    if (block == NULL) return NULL;

    BITMAPINFOHEADER header;
    memset(&header, 0, sizeof header);
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = (LONG)(2 * layout->eyeWidth);
    header.biHeight = (LONG)layout->height;
    header.biPlanes = 1;
    header.biBitCount = layout->gray ? 8 : 24;
    header.biCompression = BI_RGB;
    if (decoder->density_unit == 2) {
        header.biXPelsPerMeter = (LONG)decoder->X_density * 100;
        header.biYPelsPerMeter = (LONG)decoder->Y_density * 100;
    }
    header.biClrUsed = layout->gray ? 256 : 0;
    memcpy(block, &header, sizeof header);
    BYTE* table = block + sizeof header;
    for (DWORD i = 0; i < header.biClrUsed; i++) {
        table[4 * i] = (BYTE)i;
        table[4 * i + 1] = (BYTE)i;
        table[4 * i + 2] = (BYTE)i;
        table[4 * i + 3] = 0;
    }
    // Only the pad bytes at each row's end are left for nobody to write.
    size_t used = 2 * (size_t)layout->eyeWidth * layout->bytesPerPixel;
    for (JDIMENSION y = 0; y < layout->height; y++)
        memset(block + layout->bitsOffset + y * layout->stride + used, 0, layout->stride - used);
    return block;
}

// Decodes the started image row by row into its half of the block.
static void DecodeEye(j_decompress_ptr decoder, const PairLayout* layout, BYTE* block, int rightEye) {
    JDIMENSION width = decoder->output_width;
    JSAMPARRAY row = (*decoder->mem->alloc_sarray)((j_common_ptr)decoder, JPOOL_IMAGE,
                                                   width * (JDIMENSION)decoder->output_components, 1);
    size_t x0 = rightEye ? (size_t)layout->eyeWidth * layout->bytesPerPixel : 0;
    int grayImage = decoder->out_color_space == JCS_GRAYSCALE;
    while (decoder->output_scanline < decoder->output_height) {
        JDIMENSION y = decoder->output_scanline;
        jpeg_read_scanlines(decoder, row, 1);
        // Bottom-up: the picture's top row is the block's last.
        BYTE* target = block + layout->bitsOffset + (size_t)(layout->height - 1 - y) * layout->stride + x0;
        const BYTE* source = row[0];
        if (!grayImage) {
            SwapRgbRow(target, source, width);
        } else if (layout->gray) {
            memcpy(target, source, width);
        } else {
            for (JDIMENSION x = 0; x < width; x++) target[3 * x] = target[3 * x + 1] = target[3 * x + 2] = source[x];
        }
    }
}

static int DecodePair(FILE* stream, const MpoPair* pair, PackedDib* result) {
    struct jpeg_decompress_struct decoder;
    MpoError error;
    MpoSource* source = (MpoSource*)malloc(sizeof(MpoSource));
    if (source == NULL) return MPO_NO_MEMORY;
    BYTE* volatile block = NULL;

    decoder.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = EscapeFromLibrary;
    jpeg_create_decompress(&decoder);
    if (setjmp(error.escape)) {
        jpeg_destroy_decompress(&decoder);
        HeapFree(GetProcessHeap(), 0, block);
        free(source);
        return MPO_UNDECODABLE;
    }

    // The right eye's header first: the block needs both images' sizes, and
    // a pair that cannot be shown is refused before any decoding memory.
    int verdict = ReadImageHeader(&decoder, source, stream, pair->rightStart, pair->rightSize);
    PairLayout layout;
    memset(&layout, 0, sizeof layout);
    if (verdict == MPO_PAIR_FOUND) {
        JDIMENSION rightWidth = decoder.image_width, rightHeight = decoder.image_height;
        int rightGray = decoder.out_color_space == JCS_GRAYSCALE;
        jpeg_abort_decompress(&decoder);
        verdict = ReadImageHeader(&decoder, source, stream, pair->leftStart, pair->leftSize);
        if (verdict == MPO_PAIR_FOUND && (decoder.image_width != rightWidth || decoder.image_height != rightHeight))
            verdict = MPO_SIZES_DIFFER;
        else if (verdict == MPO_PAIR_FOUND && PictureExceedsLimit(2 * (unsigned long)rightWidth, rightHeight))
            verdict = MPO_TOO_LARGE;
        layout.eyeWidth = rightWidth;
        layout.height = rightHeight;
        layout.gray = rightGray && decoder.out_color_space == JCS_GRAYSCALE;
    }
    if (verdict == MPO_PAIR_FOUND) {
        layout.bytesPerPixel = layout.gray ? 1 : 3;
        layout.stride = (2 * (size_t)layout.eyeWidth * layout.bytesPerPixel + 3) & ~(size_t)3;
        layout.bitsOffset = sizeof(BITMAPINFOHEADER) + (layout.gray ? 4 * 256 : 0);
        jpeg_start_decompress(&decoder);
        block = CreatePairBlock(&decoder, &layout);
        if (block == NULL) verdict = MPO_NO_MEMORY;
    }
    if (verdict == MPO_PAIR_FOUND) {
        DecodeEye(&decoder, &layout, block, 0);
        jpeg_finish_decompress(&decoder);
        // Read again, the right image must still fit its half: the file may
        // have changed since its header was first read.
        verdict = ReadImageHeader(&decoder, source, stream, pair->rightStart, pair->rightSize);
        if (verdict == MPO_PAIR_FOUND &&
            (decoder.image_width != layout.eyeWidth || decoder.image_height != layout.height ||
             (layout.gray && decoder.out_color_space != JCS_GRAYSCALE)))
            verdict = MPO_SIZES_DIFFER;
    }
    if (verdict == MPO_PAIR_FOUND) {
        jpeg_start_decompress(&decoder);
        DecodeEye(&decoder, &layout, block, 1);
        jpeg_finish_decompress(&decoder);
        *result = block;
    } else {
        HeapFree(GetProcessHeap(), 0, block);
    }
    jpeg_destroy_decompress(&decoder);
    free(source);
    return verdict;
}

PackedDib LoadMpoAsDib(const char* path) {
    FILE* stream = OpenFileStream(path, "rb");
    if (stream == NULL) return NULL;
    PackedDib block = NULL;
    MpoPair pair;
    int verdict = ReadMpoPair(stream, &pair);
    if (verdict == MPO_PAIR_FOUND) verdict = DecodePair(stream, &pair, &block);
    fclose(stream);
    if (verdict != MPO_PAIR_FOUND) {
        char line[96];
        snprintf(line, sizeof line, "Not a stereo MPO: %s\n", MpoVerdictText(verdict));
        OutputDebugStringA(line);
    }
    return block;
}
