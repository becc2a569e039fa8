// Pictures for tests: PNG captures read back, BMP and JPEG fixtures written
// with the real libraries.
#ifndef TESTS_SUPPORT_IMAGE_H
#define TESTS_SUPPORT_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace ovtest {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // R, G, B bytes, top row first

    Image() = default;
    Image(int w, int h, uint32_t fill = 0);
    uint32_t at(int x, int y) const;  // 0x00RRGGBB
    void set(int x, int y, uint32_t rgb);
};

// Reads an 8-bit RGB or RGBA PNG (alpha dropped); false when unreadable.
bool ReadPng(const std::string& path, Image* image);

// A 24-bit bottom-up BMP with a 40-byte header.
void WriteBmp24(const std::string& path, const Image& image);

struct JpegOptions {
    int quality = 95;
    bool grayscale = false;  // one component: the red channel is used
    bool cmyk = false;       // four components from R, G, B and 0
    bool jfif = true;        // write the JFIF marker
    int densityUnit = 0;
    int xDensity = 1;
    int yDensity = 1;
    bool subsample420 = true;
};

// Compresses with libjpeg; returns the file's bytes and writes them to path
// when it is not empty.
std::string WriteJpeg(const std::string& path, const Image& image, const JpegOptions& options = {});

// The library's own decoding of a JPEG file at its default settings, as the
// viewer decodes it; grey pictures come back with equal channels.
Image DecodeJpeg(const std::string& path);

// A picture whose every pixel tells its column and row apart: red = x & 255,
// green = y & 255, blue = (x >> 8) * 16 + (y >> 8). Handy for geometry checks
// on lossless formats.
Image CoordinateImage(int width, int height);

}  // namespace ovtest

#endif
