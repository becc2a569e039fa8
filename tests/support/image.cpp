/*
 * Makes, reads and writes the pictures the tests compare. Image is the common form: the PNG and
 * JPEG readers fill one, the BMP and JPEG writers take one, and CoordinateImage builds one whose
 * colours tell where each pixel belongs. Pixels pass through at() and set() as 0xRRGGBB values,
 * while the PNG reader fills the bytes directly. ReadPng reports failure by its result, and the
 * writers throw when a file cannot be written.
 */
#include "support/image.h"

#include <png.h>
#include <stdio.h>
// jpeglib.h needs stdio.h first.
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace ovtest {

Image::Image(int w, int h, uint32_t fill) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set(x, y, fill);
}

// Rows lie top to bottom without padding, three bytes a pixel in the order red, green, blue. In an
// image 4 wide, pixel (2, 1) starts at byte (1 * 4 + 2) * 3 = 18. The coordinates must lie inside
// the image, as they are not checked.
uint32_t Image::at(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

void Image::set(int x, int y, uint32_t value) {
    uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    p[0] = uint8_t(value >> 16);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value);
}

bool ReadPng(const std::string& path, Image* image) {
    png_image png;
    // libpng's simplified interface expects a cleared structure with only the version filled in.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image->width = int(png.width);
    image->height = int(png.height);
    // PNG_IMAGE_SIZE depends on the format, so the format is set first. The row stride of 0 passed
    // below means tightly packed rows, which is the layout at() relies on. If the second step
    // fails, the image already has its new size.
    image->rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

namespace {
// Writes the low byte first, as BMP wants it, whatever the byte order of the machine. Put32 builds
// on it: 0x00010203 becomes 03 02 01 00.
void Put16(std::string& s, uint32_t v) {
    s.push_back(char(v & 255));
    s.push_back(char((v >> 8) & 255));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}
}  // namespace

void WriteBmp24(const std::string& path, const Image& image) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives (15 + 3) & ~3 = 16, one
    // byte of padding.
    const uint32_t stride = (uint32_t(image.width) * 3 + 3) & ~3u;
    const uint32_t bitsSize = stride * uint32_t(image.height);
    std::string out;
    out += "BM";
    // The pixels start after the 14-byte file header and the 40-byte info header, 54 bytes in all.
    Put32(out, 54 + bitsSize);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(image.width));
    Put32(out, uint32_t(image.height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, bitsSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // A positive height in the header means the bottom row is stored first, so the rows are
    // written from last to first, each pixel as blue, green, red.
    for (int y = image.height - 1; y >= 0; --y) {
        uint32_t written = 0;
        for (int x = 0; x < image.width; ++x) {
            uint32_t c = image.at(x, y);
            out.push_back(char(c & 255));
            out.push_back(char((c >> 8) & 255));
            out.push_back(char((c >> 16) & 255));
            written += 3;
        }
        for (; written < stride; ++written) out.push_back('\0');
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

// Compresses in memory and returns the bytes; the file is written only when a path is given. If
// both cmyk and grayscale are set, cmyk wins.
std::string WriteJpeg(const std::string& path, const Image& image, const JpegOptions& options) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one and replaces it as it grows. Pointer and size are
    // final only after jpeg_finish_compress, and the caller has to free the buffer.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    if (options.cmyk) {
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
    } else if (options.grayscale) {
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
    } else {
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
    }
    // The defaults depend on the input colour space and overwrite the quality tables, the JFIF
    // flag and the densities, so this call stands after the first and before the others.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    cinfo.write_JFIF_header = options.jfif ? TRUE : FALSE;
    cinfo.density_unit = UINT8(options.densityUnit);
    cinfo.X_density = UINT16(options.xDensity);
    cinfo.Y_density = UINT16(options.yDensity);
    // For RGB input libjpeg by default halves the colour resolution in both directions. Factors of
    // 1 for all components keep a colour sample for each pixel.
    if (!options.grayscale && !options.cmyk && !options.subsample420) {
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(image.width) * size_t(cinfo.input_components));
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = int(cinfo.next_scanline);
        for (int x = 0; x < image.width; ++x) {
            uint32_t c = image.at(x, y);
            // The three colour bytes are stored as cyan, magenta and yellow without conversion or
            // inversion: 0xFF8000 becomes 255, 128, 0 with black 0.
            if (options.cmyk) {
                row[size_t(x) * 4 + 0] = JSAMPLE(c >> 16);
                row[size_t(x) * 4 + 1] = JSAMPLE(c >> 8);
                row[size_t(x) * 4 + 2] = JSAMPLE(c);
                row[size_t(x) * 4 + 3] = 0;
            } else if (options.grayscale) {
                // Only the red byte is used, with no weighting of the three colours, so a grey
                // source pixel keeps its value.
                row[size_t(x)] = JSAMPLE(c >> 16);
            } else {
                row[size_t(x) * 3 + 0] = JSAMPLE(c >> 16);
                row[size_t(x) * 3 + 1] = JSAMPLE(c >> 8);
                row[size_t(x) * 3 + 2] = JSAMPLE(c);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    if (!path.empty()) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        if (!file) throw std::runtime_error("cannot write " + path);
    }
    return bytes;
}

Image DecodeJpeg(const std::string& path) {
    jpeg_decompress_struct decoder;
    jpeg_error_mgr errors;
    decoder.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decoder);
    FILE* stream = fopen(path.c_str(), "rb");
    jpeg_stdio_src(&decoder, stream);
    jpeg_read_header(&decoder, TRUE);
    jpeg_start_decompress(&decoder);
    // The output size and component count are settled by jpeg_start_decompress, so the image and
    // the row buffer are made after it.
    Image image(int(decoder.output_width), int(decoder.output_height));
    std::vector<JSAMPLE> row(size_t(decoder.output_width) * decoder.output_components);
    while (decoder.output_scanline < decoder.output_height) {
        int y = int(decoder.output_scanline);
        JSAMPROW pointer = row.data();
        jpeg_read_scanlines(&decoder, &pointer, 1);
        for (int x = 0; x < image.width; ++x) {
            if (decoder.output_components == 1) {
                // A single grey sample is spread over the three colours: 0x40 becomes 0x404040.
                uint32_t v = row[size_t(x)];
                image.set(x, y, v << 16 | v << 8 | v);
            } else {
                const JSAMPLE* p = &row[size_t(x) * 3];
                image.set(x, y, uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        }
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    fclose(stream);
    return image;
}

// Red and green hold the low bytes of x and y, blue the next four bits of each. Pixel (300, 5)
// gets red 44, green 5 and blue 1 * 16 + 0 = 16. Colours are unique up to 4096 by 4096; beyond
// that blue overflows into repeats.
Image CoordinateImage(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y,
                      uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | uint32_t(((x >> 8) * 16 + (y >> 8)) & 255));
    return image;
}

}  // namespace ovtest
