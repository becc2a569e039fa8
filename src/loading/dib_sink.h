// The JPEG decoder's output sink: collects decoded rows in the library's own
// memory and builds the packed DIB from them once the last row is in.
#ifndef VIEWER_LOADING_DIB_SINK_H
#define VIEWER_LOADING_DIB_SINK_H

#include <stdio.h>

#include <jpeglib.h>

#include "loading/picture.h"

// The library has no text for this code; its error handler reports it as a
// bogus message code, which is all the user needs to see.
#define DIB_SINK_UNSUPPORTED_COLOR_SPACE 1005

typedef struct DibSinkTag DibSink;

struct DibSinkTag {
    void (*putRows)(j_decompress_ptr decoder, DibSink* sink, JDIMENSION rowsDelivered);
    void (*finish)(j_decompress_ptr decoder, DibSink* sink);
    PackedDib block;
    JSAMPARRAY rowBuffer;
    JDIMENSION bufferHeight;
    jvirt_sarray_ptr rowStore;
    JDIMENSION dataWidth;
    JDIMENSION rowStride;
    int padBytes;
    JDIMENSION currentRow;
};

// Must run after jpeg_read_header and before jpeg_start_decompress: the row
// store is a virtual array, which the library realizes when decompression
// starts. Everything lives in the image pool.
DibSink* CreateDibSink(j_decompress_ptr decoder);

#endif
