// A JPEG source for the library that reads one image of a multi-picture
// file: a byte range of an open stream, and never a byte past its end.
#ifndef VIEWER_LOADING_MPO_SOURCE_H
#define VIEWER_LOADING_MPO_SOURCE_H

#include <stdio.h>

#include <jpeglib.h>

#include "platform/win32.h"

#define MPO_SOURCE_BUFFER_BYTES 16384

typedef struct MpoSourceTag {
    struct jpeg_source_mgr pub;
    FILE* stream;
    uint64_t next;       // file position of the next byte to read
    uint64_t remaining;  // bytes of the range not yet read
    int started;
    JOCTET buffer[MPO_SOURCE_BUFFER_BYTES];
} MpoSource;

// Points the decoder at [start, start + size) of the stream. An image that
// ends early is completed as the library's own stream source completes a
// short file: one warning, then an end marker.
void UseMpoSource(j_decompress_ptr decoder, MpoSource* source, FILE* stream, uint64_t start, uint64_t size);

#endif
