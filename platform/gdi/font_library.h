// FreeType and fontconfig, opened when text is first drawn or measured.
#ifndef PLATFORM_GDI_FONT_LIBRARY_H
#define PLATFORM_GDI_FONT_LIBRARY_H

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace ov::text {

struct FontLibrary {
#define OV_FREETYPE_FUNCTION(name) decltype(&::name) name = nullptr;
#define OV_FONTCONFIG_FUNCTION(name) decltype(&::name) name = nullptr;
#include "platform/gdi/font_functions.inc"
#undef OV_FREETYPE_FUNCTION
#undef OV_FONTCONFIG_FUNCTION
};

// The table, both libraries opened on the first call; null where either
// cannot be had, with the reason in *error (the same on every call).
const FontLibrary* LoadFontLibrary(std::string* error);

}  // namespace ov::text

#endif
