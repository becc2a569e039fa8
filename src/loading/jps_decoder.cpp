#include <stdio.h>
#include <stdlib.h>

#include <jpeglib.h>

#include "loading/dib_sink.h"
#include "loading/picture.h"
#include "loading/picture_limit.h"

PackedDib LoadJpsAsDib(const char* path) {
    struct jpeg_decompress_struct decoder;
    struct jpeg_error_mgr errorManager;

    // The library's own handler stays in force: a stream it cannot decode
    // ends the process with its message, and only the first warning shows.
    decoder.err = jpeg_std_error(&errorManager);
    jpeg_create_decompress(&decoder);

    FILE* stream = OpenFileStream(path, "rb");
    if (stream == NULL) {
        jpeg_destroy_decompress(&decoder);
        return NULL;
    }
    jpeg_stdio_src(&decoder, stream);
    jpeg_read_header(&decoder, TRUE);
    // The frame header alone may claim a picture of many gigabytes.
    if (PictureExceedsLimit(decoder.image_width, decoder.image_height)) {
        jpeg_destroy_decompress(&decoder);
        fclose(stream);
        return NULL;
    }

    DibSink* sink = CreateDibSink(&decoder);

    jpeg_start_decompress(&decoder);
    while (decoder.output_scanline < decoder.output_height) {
        JDIMENSION rows = jpeg_read_scanlines(&decoder, sink->rowBuffer, sink->bufferHeight);
        (*sink->putRows)(&decoder, sink, rows);
    }
    (*sink->finish)(&decoder, sink);
    PackedDib result = sink->block;

    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    fclose(stream);
    return result;
}

void FreePackedDib(PackedDib dib) { HeapFree(GetProcessHeap(), 0, dib); }
