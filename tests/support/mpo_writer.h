// Multi-picture (MPO) files for tests: JPEG streams from the library joined
// into one file, the first one carrying the "MPF" APP2 index of them all.
#ifndef TESTS_SUPPORT_MPO_WRITER_H
#define TESTS_SUPPORT_MPO_WRITER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/image.h"

namespace ovtest {

constexpr uint32_t kMpoDisparity = 0x020002;
constexpr uint32_t kMpoPrimary = 0x030000;
constexpr uint32_t kMpoThumbnail = 0x010001;

struct MpoImage {
    std::string jpeg;  // a whole JPEG stream
    uint32_t attribute = kMpoDisparity;
};

// One MP entry as it is written; offsets count from the MP header's
// byte-order mark, 0 for the first image.
struct MpoEntry {
    uint32_t attribute = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

struct MpoOptions {
    bool bigEndian = false;
    bool index = true;        // false: the first image carries no "MPF" segment
    int numberOfImages = -1;  // the NumberOfImages field; -1: the count of images
    // Sees the entries as laid out and may change them before they are written.
    std::function<void(std::vector<MpoEntry>&)> edit;
};

// Returns the file's bytes and writes them to path when it is not empty.
std::string WriteMpo(const std::string& path, const std::vector<MpoImage>& images, const MpoOptions& options = {});

// A stereo pair as a camera writes it: two JPEGs of the disparity kind.
std::string WriteStereoMpo(const std::string& path, const Image& left, const Image& right,
                           const MpoOptions& options = {}, const JpegOptions& jpeg = {});

// The bytes [start, start + size) of a file, as their own file at path.
void WriteFileRange(const std::string& from, size_t start, size_t size, const std::string& path);

}  // namespace ovtest

#endif
