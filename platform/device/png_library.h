// libpng, opened when the first capture is written.
#ifndef PLATFORM_DEVICE_PNG_LIBRARY_H
#define PLATFORM_DEVICE_PNG_LIBRARY_H

#include <png.h>

#include "platform/kernel/system_library.h"

namespace ov::png {

// clang-format off
#define OV_PNG_FUNCTIONS(F)      \
    F(png_create_info_struct)    \
    F(png_create_write_struct)   \
    F(png_destroy_write_struct)  \
    F(png_get_error_ptr)         \
    F(png_init_io)               \
    F(png_longjmp)               \
    F(png_set_IHDR)              \
    F(png_set_compression_level) \
    F(png_set_filter)            \
    F(png_set_longjmp_fn)        \
    F(png_write_end)             \
    F(png_write_info)            \
    F(png_write_row)
// clang-format on

OV_SYSTEM_LIBRARY(Library, "libpng16.so.16", OV_PNG_FUNCTIONS)

}  // namespace ov::png

#endif
