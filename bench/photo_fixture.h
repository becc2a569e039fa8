// Photograph-like JPS fixtures for the picture benchmarks: smooth gradients
// with sensor-like noise, written by libjpeg at quality 90 with 4:2:0
// chroma, and the bare decoding loop the viewer's loading is measured against.
#ifndef BENCH_PHOTO_FIXTURE_H
#define BENCH_PHOTO_FIXTURE_H

#include <stdio.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <string>

#include <jpeglib.h>

#include "support/image.h"

namespace bench {

inline std::string WritePhotoJpeg(const std::string& path, int width, int height) {
    ovtest::Image image(width, height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int noise = int((seed >> 24) % 25) - 12;
            double fx = x / double(width), fy = y / double(height);
            int r = int(128 + 90 * std::sin(6.0 * fx + 2.0 * fy)) + noise;
            int g = int(128 + 80 * std::cos(4.0 * fy - 3.0 * fx)) + noise;
            int b = int(110 + 70 * std::sin(9.0 * fx * fy + 1.0)) + noise;
            auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            image.set(x, y, clamp(r) << 16 | clamp(g) << 8 | clamp(b));
        }
    }
    ovtest::JpegOptions options;
    options.quality = 90;
    options.subsample420 = true;
    ovtest::WriteJpeg(path, image, options);
    return path;
}

// What any viewer must at least spend: the library's own decoding, one row
// at a time into one buffer.
inline void BareDecode(const std::string& path) {
    jpeg_decompress_struct decoder;
    jpeg_error_mgr errors;
    decoder.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decoder);
    FILE* stream = fopen(path.c_str(), "rb");
    jpeg_stdio_src(&decoder, stream);
    jpeg_read_header(&decoder, TRUE);
    jpeg_start_decompress(&decoder);
    JSAMPARRAY row = (*decoder.mem->alloc_sarray)((j_common_ptr)&decoder, JPOOL_IMAGE,
                                                   decoder.output_width * decoder.output_components, 1);
    while (decoder.output_scanline < decoder.output_height)
        jpeg_read_scanlines(&decoder, row, 1);
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    fclose(stream);
}

inline long PeakRssKiB() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace bench

#endif
