// What the two eyes must show for a given picture file, worked out from the
// layer's documented pixel rules: 8-bit channels keep their top bits in
// RGB565 and are widened back by repeating them; every stretch samples the
// source pixel under the destination pixel's centre.
#ifndef TESTS_SCENARIOS_DISPLAY_EXPECTATIONS_H
#define TESTS_SCENARIOS_DISPLAY_EXPECTATIONS_H

#include <sstream>
#include <string>
#include <vector>

#include "support/image.h"
#include "support/scenario.h"

namespace displaytest {

using ovtest::DecodeJpeg;
using ovtest::Image;

constexpr int kEyeWidth = 640;
constexpr int kEyeHeight = 480;

inline uint32_t Widen565(uint32_t rgb) {
    uint32_t r5 = (rgb >> 19) & 0x1F, g6 = (rgb >> 10) & 0x3F, b5 = (rgb >> 3) & 0x1F;
    uint32_t r = r5 << 3 | r5 >> 2, g = g6 << 2 | g6 >> 4, b = b5 << 3 | b5 >> 2;
    return r << 16 | g << 8 | b;
}

// A JPS file holds the right eye first; the picture surface holds the left
// eye first. Columns no copy reaches stay black.
inline Image JpsSurface(const Image& picture) {
    Image surface(picture.width, picture.height, 0);
    int half = picture.width / 2;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < half; ++x) {
            surface.set(x, y, picture.at(half + x, y));
            surface.set(half + x, y, picture.at(x, y));
        }
    }
    return surface;
}

// One eye: the surface's columns [x0, x0 + width) stretched over 640 x 480.
inline Image ExpectedEye(const Image& surface, int x0, int width) {
    Image eye(kEyeWidth, kEyeHeight);
    for (int y = 0; y < kEyeHeight; ++y) {
        int sy = int((2LL * y + 1) * surface.height / (2LL * kEyeHeight));
        for (int x = 0; x < kEyeWidth; ++x) {
            int sx = x0 + int((2LL * x + 1) * width / (2LL * kEyeWidth));
            eye.set(x, y, Widen565(surface.at(sx, sy)));
        }
    }
    return eye;
}

inline Image ExpectedLeftEye(const Image& surface) { return ExpectedEye(surface, 0, surface.width / 2); }
inline Image ExpectedRightEye(const Image& surface) {
    return ExpectedEye(surface, surface.width / 2, surface.width / 2);
}

// One eye out of an `eyes` capture: left eye in the left half.
inline Image EyeOf(const Image& capture, bool right) {
    Image eye(kEyeWidth, kEyeHeight);
    for (int y = 0; y < kEyeHeight; ++y)
        for (int x = 0; x < kEyeWidth; ++x) eye.set(x, y, capture.at(x + (right ? kEyeWidth : 0), y));
    return eye;
}

// Empty when equal; else the number of differing pixels and the first one.
inline std::string Differences(const Image& actual, const Image& expected) {
    if (actual.width != expected.width || actual.height != expected.height) {
        std::ostringstream out;
        out << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
            << expected.height;
        return out.str();
    }
    long count = 0;
    std::ostringstream first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (actual.at(x, y) != expected.at(x, y)) {
                if (count == 0)
                    first << std::hex << "first at (" << std::dec << x << ", " << y << "): 0x" << std::hex
                          << actual.at(x, y) << ", expected 0x" << expected.at(x, y);
                ++count;
            }
        }
    }
    if (count == 0) return std::string();
    return std::to_string(count) + " pixels differ; " + first.str();
}

inline Image ReadCapture(const std::string& path) {
    Image image;
    if (!ovtest::ReadPng(path, &image)) image = Image();
    return image;
}

}  // namespace displaytest

#endif
