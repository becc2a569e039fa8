// FreeType and fontconfig, opened when text is first drawn or measured.
#ifndef PLATFORM_GDI_FONT_LIBRARY_H
#define PLATFORM_GDI_FONT_LIBRARY_H

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/kernel/system_library.h"

namespace ov::text {

// clang-format off
#define OV_FREETYPE_FUNCTIONS(F) \
    F(FT_Done_Face)              \
    F(FT_Get_Char_Index)         \
    F(FT_Init_FreeType)          \
    F(FT_Load_Glyph)             \
    F(FT_New_Face)               \
    F(FT_Render_Glyph)           \
    F(FT_Set_Pixel_Sizes)

// F is applied to each name in turn, so one list can serve several expansions inside
// OV_SYSTEM_LIBRARY. Code that needs a further fontconfig function has to add its name here first.
// Each line but the last must end in a backslash, and a line comment between the names would
// swallow the rest of the list, because lines are joined before comments are removed.
#define OV_FONTCONFIG_FUNCTIONS(F) \
    F(FcConfigSubstitute)          \
    F(FcDefaultSubstitute)         \
    F(FcFini)                      \
    F(FcFontMatch)                 \
    F(FcInit)                      \
    F(FcPatternAddBool)            \
    F(FcPatternAddDouble)          \
    F(FcPatternAddInteger)         \
    F(FcPatternAddString)          \
    F(FcPatternCreate)             \
    F(FcPatternDestroy)            \
    F(FcPatternGetInteger)         \
    F(FcPatternGetString)
// clang-format on

OV_SYSTEM_LIBRARY(FreeType, "libfreetype.so.6", OV_FREETYPE_FUNCTIONS)
OV_SYSTEM_LIBRARY(Fontconfig, "libfontconfig.so.1", OV_FONTCONFIG_FUNCTIONS)

}  // namespace ov::text

#endif
