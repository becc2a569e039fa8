// Draws the sample stereo pictures the run command shows: a few shaded
// spheres floating at different depths in front of a textured wall, as JPS
// (right-eye view in the left half), as BMP (left-eye view first) and as an
// MPO, the multi-picture file of stereo cameras (left-eye image first).
//
// Usage: make_samples FOLDER
#include <stdio.h>
// jpeglib.h needs stdio.h first.
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Channels nominally run from 0 to 1; ToByte clamps whatever falls outside.
struct Rgb {
    double r, g, b;
};

// Position and radius are in pixels of one 640 x 480 view, with y growing downwards.
struct Sphere {
    double x, y, radius, disparity;  // disparity in pixels; positive stands out of the screen
    Rgb colour;
};

struct Scene {
    std::vector<Sphere> spheres;
    Rgb wallA, wallB;
    double wallDisparity;
};

// One eye's view. eye is -1 for the left eye and +1 for the right: a point of
// disparity d is seen d/2 further right by the left eye, d/2 further left by
// the right.
Rgb Shade(const Scene& scene, double px, double py, int eye) {
    const Sphere* hit = nullptr;
    double hitZ = 0, nx = 0, ny = 0, nz = 0;
    for (const Sphere& s : scene.spheres) {
        // With x 320 and disparity 28, the left eye sees the centre at 334 and the right eye at
        // 306.
        double cx = s.x - eye * s.disparity / 2;
        double dx = (px - cx) / s.radius, dy = (py - s.y) / s.radius;
        double rr = dx * dx + dy * dy;
        // Offsets are in units of the radius, so beyond 1 the point misses the sphere. This also
        // keeps the square root below from going negative.
        if (rr > 1) continue;
        // The larger disparity is nearer and hides the others, so the order of the list matters
        // only for a tie, where the earlier sphere stays.
        if (!hit || s.disparity > hit->disparity) {
            hit = &s;
            hitZ = s.disparity;
            nx = dx;
            ny = dy;
            nz = std::sqrt(1 - rr);
        }
    }
    if (hit) {
        (void)hitZ;
        // The light comes from the upper left and the viewer's side. Surfaces turned away get
        // zero, which leaves them the ambient part.
        double light = std::max(0.0, -0.4 * nx - 0.5 * ny + 0.77 * nz);
        // The clamp must come before the power: 40 is even, so a negative base would turn into a
        // false highlight on the far side.
        double spec = std::pow(std::max(0.0, nz * 0.9 - nx * 0.3 - ny * 0.3), 40);
        double ambient = 0.18;
        return Rgb{std::min(1.0, hit->colour.r * (ambient + light) + spec),
                   std::min(1.0, hit->colour.g * (ambient + light) + spec),
                   std::min(1.0, hit->colour.b * (ambient + light) + spec)};
    }
    double wx = px - eye * scene.wallDisparity / 2;
    // Near the left edge wx can drop below zero. Rounding down keeps the tile there at full size,
    // where a plain cast would merge two tiles around zero, and comparing with 0 also works for a
    // negative odd sum, whose remainder is -1.
    bool tile = (int(std::floor(wx / 40)) + int(std::floor(py / 40))) % 2 == 0;
    Rgb base = tile ? scene.wallA : scene.wallB;
    // Brightness is 1 at the centre (320, 240) and falls to about 0.5 in the corners.
    double vignette = 1.0 - 0.35 * std::hypot((px - 320) / 320, (py - 240) / 240);
    return Rgb{base.r * vignette, base.g * vignette, base.b * vignette};
}

// Adding 0.5 rounds to nearest: 0.5 gives 128, and 1.0 gives 255 without overflowing the byte.
uint8_t ToByte(double v) { return uint8_t(std::clamp(v, 0.0, 1.0) * 255 + 0.5); }

// A side-by-side pair, width 2 x 640, height 480, R G B bytes. jpsOrder puts
// the right eye's view into the left half.
std::vector<uint8_t> RenderPair(const Scene& scene, bool jpsOrder) {
    const int eyeW = 640, h = 480, w = 2 * eyeW;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool leftHalf = x < eyeW;
            // In JPS order the left half gets +1, the right eye, and the right half -1; otherwise
            // it is the other way round.
            int eye = (leftHalf != jpsOrder) ? -1 : +1;
            // Two samples a pixel keep the sphere edges smooth.
            Rgb a = Shade(scene, (x % eyeW) + 0.25, y + 0.25, eye);
            // The samples lie on the pixel's diagonal, so both upright and level edges are
            // softened. The modulo gives both halves the same 0 to 639 coordinates.
            Rgb b = Shade(scene, (x % eyeW) + 0.75, y + 0.75, eye);
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = ToByte((a.r + b.r) / 2);
            p[1] = ToByte((a.g + b.g) / 2);
            p[2] = ToByte((a.b + b.b) / 2);
        }
    }
    return rgb;
}

// One eye's view alone, 640 x 480, R G B bytes.
std::vector<uint8_t> RenderEye(const Scene& scene, int eye) {
    const int w = 640, h = 480;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Same sample points as in RenderPair, so the picture equals the matching half of a
            // pair.
            Rgb a = Shade(scene, x + 0.25, y + 0.25, eye);
            Rgb b = Shade(scene, x + 0.75, y + 0.75, eye);
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = ToByte((a.r + b.r) / 2);
            p[1] = ToByte((a.g + b.g) / 2);
            p[2] = ToByte((a.b + b.b) / 2);
        }
    }
    return rgb;
}

// The caller must have set the error manager, created the compressor and chosen a destination, and
// must destroy the compressor afterwards. rgb must hold w * h * 3 bytes without row padding.
void Compress(jpeg_compress_struct& cinfo, const std::vector<uint8_t>& rgb, int w, int h) {
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so it has to be set first; the quality comes
    // later because this call would reset it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 92, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes a non-const row but only reads it. Writing the row advances next_scanline,
        // which ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(cinfo.next_scanline) * w * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
}

bool WriteJpeg(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The standard error manager prints a message and exits the process on a fatal error, so
    // Compress has no failure to return.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    Compress(cinfo, rgb, w, h);
    jpeg_destroy_compress(&cinfo);
    // Buffered bytes may reach the disk only at closing, so its result decides success.
    return fclose(file) == 0;
}

std::string JpegBytes(const std::vector<uint8_t>& rgb, int w, int h) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself. The pointer and size are
    // final only once Compress has finished.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    Compress(cinfo, rgb, w, h);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    // The library's buffer belongs to the caller, and destroying the compressor does not release
    // it.
    free(buffer);
    return bytes;
}

// Most significant byte first: 0x1234 in 2 bytes gives 12 34.
void PutBig(std::string& s, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 255));
}

// Two JPEGs as a stereo camera stores them: the first carries, after its
// JFIF segment, an "MPF" APP2 index (big-endian here) of both images, both
// of the disparity kind; the second image's offset counts from the index's
// byte-order mark.
bool WriteMpo(const std::string& path, const std::string& left, const std::string& right) {
    // Bytes 4 and 5 hold the length of the JFIF segment, which counts itself but not the marker
    // before it. A length of 16 puts the index at byte 20. left must therefore begin with that
    // segment, as JpegBytes output does.
    const size_t place = 4 + (size_t(uint8_t(left[4])) << 8 | uint8_t(left[5]));
    const uint32_t headerBytes = 8 + 2 + 3 * 12 + 4 + 2 * 16;
    // Marker and length, then the "MPF" tag, then 82 bytes of index: 90 in all. This must match
    // exactly what is appended below, as leftSize and the second offset depend on it.
    const uint32_t segmentBytes = 4 + 4 + headerBytes;
    const uint32_t leftSize = uint32_t(left.size()) + segmentBytes;
    // The byte-order mark follows the marker, length and tag, 8 bytes into the segment.
    const uint32_t headerAt = uint32_t(place) + 8;
    std::string index = "\xFF\xE2";
    PutBig(index, segmentBytes - 2, 2);
    // The explicit length keeps the embedded zero bytes, at which a plain literal would be cut
    // off.
    index += std::string("MPF\0MM\0\x2A", 8);
    PutBig(index, 8, 4);
    PutBig(index, 3, 2);
    // Each row is tag, type, count and value. Four bytes fit into the value itself; the 32 bytes
    // of image entries do not, so the last row holds their offset, 50.
    const uint32_t fields[3][4] = {{0xB000, 7, 4, 0x30313030}, {0xB001, 4, 1, 2}, {0xB002, 7, 32, 8 + 2 + 3 * 12 + 4}};
    for (const auto& f : fields) {
        PutBig(index, f[0], 2);
        PutBig(index, f[1], 2);
        PutBig(index, f[2], 4);
        PutBig(index, f[3], 4);
    }
    PutBig(index, 0, 4);
    // For a left JPEG of 50000 bytes and a place of 20, leftSize is 50090 and the second offset
    // 50062. The first image's offset is 0 by the format.
    const uint32_t entries[2][3] = {{0x020002, leftSize, 0}, {0x020002, uint32_t(right.size()), leftSize - headerAt}};
    for (const auto& e : entries) {
        PutBig(index, e[0], 4);
        PutBig(index, e[1], 4);
        PutBig(index, e[2], 4);
        PutBig(index, 0, 4);
    }
    std::string out = left.substr(0, place) + index + left.substr(place) + right;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    return bool(file);
}

// The counterpart of PutBig: least significant byte first, as BMP wants.
void Put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 255));
}

bool WriteBmp(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h) {
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored in
    // 16.
    const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u;
    std::string out = "BM";
    Put(out, 54 + stride * uint32_t(h), 4);
    Put(out, 0, 4);
    Put(out, 54, 4);
    Put(out, 40, 4);
    Put(out, uint32_t(w), 4);
    Put(out, uint32_t(h), 4);
    Put(out, 1, 2);
    Put(out, 24, 2);
    Put(out, 0, 4);
    Put(out, stride * uint32_t(h), 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    // A positive height in the header means the bottom row is stored first.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            // Pixels are stored as blue, green, red.
            out.push_back(char(p[2]));
            out.push_back(char(p[1]));
            out.push_back(char(p[0]));
        }
        for (uint32_t i = uint32_t(w) * 3; i < stride; ++i) out.push_back('\0');
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const Scene spheres{{{320, 240, 110, 28, {0.9, 0.25, 0.2}},
                         {150, 140, 60, 12, {0.2, 0.6, 0.95}},
                         {500, 330, 75, 40, {0.95, 0.8, 0.2}},
                         {470, 120, 40, -6, {0.3, 0.85, 0.35}}},
                        {0.75, 0.75, 0.8},
                        {0.45, 0.45, 0.55},
                        -10};
    const Scene orbit{{{200, 260, 90, 20, {0.85, 0.4, 0.9}},
                       {430, 200, 100, 34, {0.3, 0.9, 0.8}},
                       {330, 390, 45, 8, {0.95, 0.55, 0.2}}},
                      {0.85, 0.8, 0.65},
                      {0.55, 0.5, 0.4},
                      -14};
    const Scene garden{{{260, 230, 120, 30, {0.35, 0.75, 0.3}},
                        {480, 300, 70, 16, {0.9, 0.9, 0.85}},
                        {120, 360, 50, 44, {0.85, 0.3, 0.5}}},
                       {0.5, 0.65, 0.8},
                       {0.3, 0.45, 0.6},
                       -8};
    // The chain stops at the first failure, leaving the files already written. The folder must
    // exist, since opening a file does not create it.
    bool ok = WriteJpeg(folder + "/spheres.jps", RenderPair(spheres, true), 1280, 480) &&
              WriteJpeg(folder + "/orbit.jps", RenderPair(orbit, true), 1280, 480) &&
              WriteBmp(folder + "/spheres-bitmap.bmp", RenderPair(spheres, false), 1280, 480) &&
              WriteMpo(folder + "/garden-camera.mpo", JpegBytes(RenderEye(garden, -1), 640, 480),
                       JpegBytes(RenderEye(garden, +1), 640, 480));
    if (!ok) {
        fprintf(stderr, "make_samples: cannot write the pictures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
