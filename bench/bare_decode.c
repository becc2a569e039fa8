/* The baseline of the whole-process benchmarks: a program that does nothing
   but decode the files it is given with the JPEG library, one row at a time
   into one buffer. Given no file it is the empty program linked with the
   library, the floor of any start-up. */
#include <stdio.h>

#include <jpeglib.h>

static int Decode(const char* path) {
    struct jpeg_decompress_struct decoder;
    struct jpeg_error_mgr errors;
    FILE* stream = fopen(path, "rb");
    if (stream == NULL) return 1;
    decoder.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decoder);
    jpeg_stdio_src(&decoder, stream);
    jpeg_read_header(&decoder, TRUE);
    jpeg_start_decompress(&decoder);
    JSAMPARRAY row = (*decoder.mem->alloc_sarray)((j_common_ptr)&decoder, JPOOL_IMAGE,
                                                  decoder.output_width * decoder.output_components, 1);
    while (decoder.output_scanline < decoder.output_height) jpeg_read_scanlines(&decoder, row, 1);
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    fclose(stream);
    return 0;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (Decode(argv[i]) != 0) return 1;
    return 0;
}
