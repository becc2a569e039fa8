#include "loading/dib_sink.h"

#include <stdlib.h>
#include <string.h>

static void StartDibSink(j_decompress_ptr decoder, DibSink* sink)
{
    (void)decoder;
    (void)sink;
}

static JSAMPROW NextStoreRow(j_decompress_ptr decoder, DibSink* sink)
{
    JSAMPARRAY rows = (*decoder->mem->access_virt_sarray)((j_common_ptr)decoder, sink->rowStore,
                                                           sink->currentRow, 1, TRUE);
    sink->currentRow++;
    return rows[0];
}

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

static void PutColorRows(j_decompress_ptr decoder, DibSink* sink, JDIMENSION rowsDelivered)
{
    (void)rowsDelivered;
    JSAMPROW target = NextStoreRow(decoder, sink);
    const JSAMPLE* source = sink->rowBuffer[0];
    JDIMENSION width = decoder->output_width;
    JDIMENSION x = 0;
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
    for (int i = 0; i < sink->padBytes; i++)
        target[i] = 0;
}

static void PutGrayRows(j_decompress_ptr decoder, DibSink* sink, JDIMENSION rowsDelivered)
{
    (void)rowsDelivered;
    JSAMPROW target = NextStoreRow(decoder, sink);
    memcpy(target, sink->rowBuffer[0], decoder->output_width);
    for (int i = 0; i < sink->padBytes; i++)
        target[decoder->output_width + i] = 0;
}

static void FinishDibSink(j_decompress_ptr decoder, DibSink* sink)
{
    int gray = decoder->out_color_space == JCS_GRAYSCALE;
    DWORD entries = gray ? 256 : 0;
    WORD bitCount = gray ? 8 : 24;
    JDIMENSION height = decoder->output_height;
    size_t tableBytes = 4 * (size_t)entries;
    size_t size = sizeof(BITMAPINFOHEADER) + tableBytes + (size_t)height * sink->rowStride;

    BYTE* block = (BYTE*)malloc(size);
    if (block == NULL)
        return;
    sink->block = block;

    BITMAPINFOHEADER header;
    memset(&header, 0, sizeof header);
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = (LONG)decoder->output_width;
    header.biHeight = (LONG)height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = BI_RGB;
    if (decoder->density_unit == 2) {
        header.biXPelsPerMeter = (LONG)decoder->X_density * 100;
        header.biYPelsPerMeter = (LONG)decoder->Y_density * 100;
    }
    header.biClrUsed = entries;
    memcpy(block, &header, sizeof header);

    BYTE* out = block + sizeof header;
    for (DWORD i = 0; i < entries; i++) {
        out[0] = (BYTE)i;
        out[1] = (BYTE)i;
        out[2] = (BYTE)i;
        out[3] = 0;
        out += 4;
    }

    // The store holds the top row first; a packed DIB wants the bottom row first.
    for (JDIMENSION r = height; r-- > 0;) {
        JSAMPARRAY rows = (*decoder->mem->access_virt_sarray)((j_common_ptr)decoder, sink->rowStore, r, 1, FALSE);
        memcpy(out, rows[0], sink->rowStride);
        out += sink->rowStride;
    }
}

DibSink* CreateDibSink(j_decompress_ptr decoder)
{
    DibSink* sink = (DibSink*)(*decoder->mem->alloc_small)((j_common_ptr)decoder, JPOOL_IMAGE, sizeof(DibSink));
    sink->start = StartDibSink;
    sink->finish = FinishDibSink;
    if (decoder->out_color_space == JCS_GRAYSCALE) {
        sink->putRows = PutGrayRows;
    } else if (decoder->out_color_space == JCS_RGB) {
        sink->putRows = PutColorRows;
    } else {
        decoder->err->msg_code = DIB_SINK_UNSUPPORTED_COLOR_SPACE;
        (*decoder->err->error_exit)((j_common_ptr)decoder);
    }

    jpeg_calc_output_dimensions(decoder);
    sink->dataWidth = decoder->output_width * (JDIMENSION)decoder->output_components;
    sink->rowStride = (sink->dataWidth + 3) & ~(JDIMENSION)3;
    sink->padBytes = (int)(sink->rowStride - sink->dataWidth);

    sink->rowStore = (*decoder->mem->request_virt_sarray)((j_common_ptr)decoder, JPOOL_IMAGE, FALSE,
                                                           sink->rowStride, decoder->output_height, 1);
    sink->currentRow = 0;
    sink->rowBuffer = (*decoder->mem->alloc_sarray)((j_common_ptr)decoder, JPOOL_IMAGE, sink->rowStride, 1);
    sink->bufferHeight = 1;
    sink->block = NULL;
    return sink;
}
