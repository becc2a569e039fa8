/*
 * Opens FreeType and fontconfig at run time and fills one table with their functions, all or
 * nothing. Load stops at the first library or function it cannot get. LoadFontLibrary runs it once
 * and answers later calls from the kept result, so a failure is not retried.
 */
#include "platform/gdi/font_library.h"

#include "platform/kernel/system_library.h"

namespace ov::text {
namespace {

// The libraries' run-time names, the ones their development files link to.
constexpr const char* kFreeType = "libfreetype.so.6";
constexpr const char* kFontconfig = "libfontconfig.so.1";

struct Loaded {
    bool ok = false;
    FontLibrary table;
    std::string error;
};

Loaded Load() {
    Loaded loaded;
    void* freetype = OpenSystemLibrary(kFreeType, &loaded.error);
    void* fontconfig = freetype ? OpenSystemLibrary(kFontconfig, &loaded.error) : nullptr;
    bool complete = freetype && fontconfig;
// Expands to one lookup for each name in the included list. Once a lookup fails, `complete` turns
// off the rest, so the error of that first failure is kept.
#define OV_RESOLVE(library, soname, name)                                  \
    if (complete) {                                                        \
        loaded.table.name = reinterpret_cast<decltype(loaded.table.name)>( \
            SystemLibraryFunction(library, soname, #name, &loaded.error)); \
        complete = loaded.table.name != nullptr;                           \
    }
#define OV_FREETYPE_FUNCTION(name) OV_RESOLVE(freetype, kFreeType, name)
#define OV_FONTCONFIG_FUNCTION(name) OV_RESOLVE(fontconfig, kFontconfig, name)
#include "platform/gdi/font_functions.inc"
#undef OV_FREETYPE_FUNCTION
#undef OV_FONTCONFIG_FUNCTION
#undef OV_RESOLVE
    // The table is emptied along with closing the libraries, so that it keeps no pointers into
    // them.
    if (!complete) {
        CloseSystemLibrary(fontconfig);
        CloseSystemLibrary(freetype);
        loaded.table = FontLibrary();
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

}  // namespace

const FontLibrary* LoadFontLibrary(std::string* error) {
    // Kept for the process: faces and fontconfig's state live until exit.
    static const Loaded* loaded = new Loaded(Load());
    // `error` is written only on failure, but must then point to a string.
    if (!loaded->ok) {
        *error = loaded->error;
        return nullptr;
    }
    return &loaded->table;
}

}  // namespace ov::text
