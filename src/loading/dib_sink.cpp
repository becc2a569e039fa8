/*
 * Gathers decoded JPEG rows and turns them into one bottom-up packed DIB. CreateDibSink picks the
 * row writer by output colour space and reserves a row store; each putRows call then moves the
 * one-row buffer into the store at currentRow, and finish copies the store in reverse behind a
 * header and optional grey table. The sink dies with the decoder's image pool, while the finished
 * block is process-heap memory that outlives it and belongs to the caller.
 */
#include "loading/dib_sink.h"

#include "loading/rgb_swap.h"

#include <stdlib.h>
#include <string.h>

// Each call claims the next row, so a writer must call it exactly once per decoded row. The
// pointer holds only until the store is accessed again.
static JSAMPROW NextStoreRow(j_decompress_ptr decoder, DibSink* sink) {
    JSAMPARRAY rows =
        (*decoder->mem->access_virt_sarray)((j_common_ptr)decoder, sink->rowStore, sink->currentRow, 1, TRUE);
    sink->currentRow++;
    return rows[0];
}

static void PutColorRows(j_decompress_ptr decoder, DibSink* sink, JDIMENSION rowsDelivered) {
    (void)rowsDelivered;
    JSAMPROW target = NextStoreRow(decoder, sink);
    SwapRgbRow(target, sink->rowBuffer[0], decoder->output_width);
    target += sink->dataWidth;
    // Finish copies whole strides, so padding left unset here would carry stray memory into the
    // DIB.
    for (int i = 0; i < sink->padBytes; i++) target[i] = 0;
}

static void PutGrayRows(j_decompress_ptr decoder, DibSink* sink, JDIMENSION rowsDelivered) {
    (void)rowsDelivered;
    JSAMPROW target = NextStoreRow(decoder, sink);
    memcpy(target, sink->rowBuffer[0], decoder->output_width);
    for (int i = 0; i < sink->padBytes; i++) target[decoder->output_width + i] = 0;
}

static void FinishDibSink(j_decompress_ptr decoder, DibSink* sink) {
    int gray = decoder->out_color_space == JCS_GRAYSCALE;
    DWORD entries = gray ? 256 : 0;
    WORD bitCount = gray ? 8 : 24;
    JDIMENSION height = decoder->output_height;
    size_t tableBytes = 4 * (size_t)entries;
    size_t size = sizeof(BITMAPINFOHEADER) + tableBytes + (size_t)height * sink->rowStride;

    BYTE* block = (BYTE*)HeapAlloc(GetProcessHeap(), 0, size);
    // The block stays null from CreateDibSink, and the loader returns that null.
    if (block == NULL) return;
    sink->block = block;

    BITMAPINFOHEADER header;
    memset(&header, 0, sizeof header);
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = (LONG)decoder->output_width;
    header.biHeight = (LONG)height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = BI_RGB;
    // Unit 2 is dots per centimetre, so 118 becomes 11800 per metre; otherwise both fields stay
    // zero.
    if (decoder->density_unit == 2) {
        header.biXPelsPerMeter = (LONG)decoder->X_density * 100;
        header.biYPelsPerMeter = (LONG)decoder->Y_density * 100;
    }
    header.biClrUsed = entries;
    memcpy(block, &header, sizeof header);

    BYTE* out = block + sizeof header;
    // Entry i is the grey i, so gray samples serve directly as palette indexes.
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

DibSink* CreateDibSink(j_decompress_ptr decoder) {
    DibSink* sink = (DibSink*)(*decoder->mem->alloc_small)((j_common_ptr)decoder, JPOOL_IMAGE, sizeof(DibSink));
    sink->finish = FinishDibSink;
    if (decoder->out_color_space == JCS_GRAYSCALE) {
        sink->putRows = PutGrayRows;
    } else if (decoder->out_color_space == JCS_RGB) {
        sink->putRows = PutColorRows;
    } else {
        // The error handler must not return: putRows is still unset here.
        decoder->err->msg_code = DIB_SINK_UNSUPPORTED_COLOR_SPACE;
        (*decoder->err->error_exit)((j_common_ptr)decoder);
    }

    // Fills in the output width, height and components, which the sizes below need before
    // decompression starts.
    jpeg_calc_output_dimensions(decoder);
    sink->dataWidth = decoder->output_width * (JDIMENSION)decoder->output_components;
    // Rounds up to a multiple of 4: five RGB pixels give 15 bytes, a stride of 16 and one pad
    // byte.
    sink->rowStride = (sink->dataWidth + 3) & ~(JDIMENSION)3;
    sink->padBytes = (int)(sink->rowStride - sink->dataWidth);

    sink->rowStore = (*decoder->mem->request_virt_sarray)((j_common_ptr)decoder, JPOOL_IMAGE, FALSE, sink->rowStride,
                                                          decoder->output_height, 1);
    sink->currentRow = 0;
    sink->rowBuffer = (*decoder->mem->alloc_sarray)((j_common_ptr)decoder, JPOOL_IMAGE, sink->rowStride, 1);
    sink->bufferHeight = 1;
    sink->block = NULL;
    return sink;
}
