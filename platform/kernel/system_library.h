// System libraries opened on first use rather than by the loader at start-up:
// a run that draws no text, writes no capture and shows no window maps none
// of FreeType, fontconfig, libpng and SDL (nor what they bring: the
// compression, XML and X libraries). Each library's header lists the
// functions the layer calls once, as an X-macro,
//
//     #define OV_PNG_FUNCTIONS(F) F(png_init_io) F(png_write_row) ...
//     OV_PNG_FUNCTIONS(OV_LIBRARY_POINTER)
//
//     OV_SYSTEM_LIBRARY(Library, "libpng16.so.16", OV_PNG_FUNCTIONS)
//
// which declares in the library's own namespace a pointer under each
// function's name, so that calls there read as plain calls, and an accessor
// of the SystemLibrary that fills them, opened on its first call and kept
// for the process (text may still be drawn from exit handlers). The name is
// the run-time one the development files link to: the declarations are that
// version's.
#ifndef PLATFORM_KERNEL_SYSTEM_LIBRARY_H
#define PLATFORM_KERNEL_SYSTEM_LIBRARY_H

#include <initializer_list>
#include <string>
#include <vector>

namespace ov {

struct LibraryFunction {
    const char* name;
    void* slot;  // the function pointer that receives its address
};

class SystemLibrary {
public:
    // Opens the library by its run-time name ("libpng16.so.16") and fills
    // every slot. Where the library or one of its functions cannot be had,
    // every slot stays null, nothing stays open, and error() says why in
    // one line naming the library; the fault "dlopen.<soname>" of
    // OCULVIEW_FAULTS makes it fail as a missing library would.
    SystemLibrary(const char* soname, std::initializer_list<LibraryFunction> functions);

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // Another function of the loaded library, by name: one whose declaration
    // needs headers the list keeps out. Null where there is none.
    void* function(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace ov

#define OV_LIBRARY_POINTER(name) inline decltype(&::name) name = nullptr;
#define OV_LIBRARY_ENTRY(name) ::ov::LibraryFunction{#name, &name},
#define OV_SYSTEM_LIBRARY(accessor, soname, functions)                                                              \
    functions(OV_LIBRARY_POINTER) inline const ::ov::SystemLibrary& accessor() {                                    \
        static const ::ov::SystemLibrary* library = new ::ov::SystemLibrary(soname, {functions(OV_LIBRARY_ENTRY)}); \
        return *library;                                                                                            \
    }

#endif
