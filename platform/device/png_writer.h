// Captures on disk: 8-bit RGB PNG files.
#ifndef PLATFORM_DEVICE_PNG_WRITER_H
#define PLATFORM_DEVICE_PNG_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// Writes width x height pixels given as packed R, G, B bytes, top row first.
// False (with the reason in *error when given) when the sizes do not match
// or the file cannot be written; no partial file is left behind.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string* error = nullptr);

}  // namespace ov

#endif
