// libpng, opened when the first capture is written.
#ifndef PLATFORM_DEVICE_PNG_LIBRARY_H
#define PLATFORM_DEVICE_PNG_LIBRARY_H

#include <png.h>

#include <string>

namespace ov {

struct PngLibrary {
#define OV_PNG_FUNCTION(name) decltype(&::name) name = nullptr;
#include "platform/device/png_functions.inc"
#undef OV_PNG_FUNCTION
};

// The table, the library opened on the first call; null where it cannot be
// had, with the reason in *error (the same on every call).
const PngLibrary* LoadPngLibrary(std::string* error);

// The table; only after LoadPngLibrary succeeded (libpng's callbacks reach
// it this way).
const PngLibrary& Png();

}  // namespace ov

#endif
