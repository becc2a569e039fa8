/*
 * Opens libpng at run time and fills a table of its functions, once per process. LoadPngLibrary
 * reports the outcome, success or failure, and Png gives the bare table to code that runs after a
 * success.
 */
#include "platform/device/png_library.h"

#include "platform/kernel/system_library.h"

namespace ov {
namespace {

// The run-time name of the library the development files link to: its
// functions' declarations above are that version's.
constexpr const char* kLibPng = "libpng16.so.16";

struct Loaded {
    bool ok = false;
    PngLibrary table;
    std::string error;
};

Loaded Load() {
    Loaded loaded;
    void* library = OpenSystemLibrary(kLibPng, &loaded.error);
    bool complete = library != nullptr;
// The included list expands this once per function. After the first one that cannot be found, the
// rest are skipped, so loaded.error keeps the reason for that one.
#define OV_PNG_FUNCTION(name)                                               \
    if (complete) {                                                         \
        loaded.table.name = reinterpret_cast<decltype(loaded.table.name)>(  \
            SystemLibraryFunction(library, kLibPng, #name, &loaded.error)); \
        complete = loaded.table.name != nullptr;                            \
    }
#include "platform/device/png_functions.inc"
#undef OV_PNG_FUNCTION
    if (!complete) {
        CloseSystemLibrary(library);
        // Pointers found before the failure must not outlast the library just closed.
        loaded.table = PngLibrary();
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

const Loaded& TheLibrary() {
    // The static is initialised once, even with several threads calling, and the object is never
    // deleted, so the table stays usable during exit.
    static const Loaded* loaded = new Loaded(Load());
    return *loaded;
}

}  // namespace

const PngLibrary* LoadPngLibrary(std::string* error) {
    const Loaded* loaded = &TheLibrary();
    if (!loaded->ok) {
        *error = loaded->error;
        return nullptr;
    }
    return &loaded->table;
}

const PngLibrary& Png() { return TheLibrary().table; }

}  // namespace ov
