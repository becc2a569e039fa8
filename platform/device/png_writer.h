// Captures on disk: 8-bit RGB PNG files.
#ifndef PLATFORM_DEVICE_PNG_WRITER_H
#define PLATFORM_DEVICE_PNG_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// Whether `path` may receive a capture: it does not exist, or it is a
// regular file. A link, FIFO, device, socket or folder under that name is
// never replaced (false, with the reason in *error when given).
bool CaptureTargetAllowed(const std::string& path, std::string* error = nullptr);

// Writes width x height pixels given as packed R, G, B bytes, top row first.
// False (with the reason in *error when given) when the sizes do not match,
// the target is not allowed (above) or the file cannot be written; no
// partial file is left behind.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
              std::string* error = nullptr);

}  // namespace ov

#endif
