// System libraries opened on first use rather than by the loader at start-up:
// a run that draws no text and writes no capture maps neither the font
// libraries nor the PNG library (nor what they bring: the compression and
// XML libraries). Each user keeps a table of the functions it calls, resolved
// at once when the library is opened.
#ifndef PLATFORM_KERNEL_SYSTEM_LIBRARY_H
#define PLATFORM_KERNEL_SYSTEM_LIBRARY_H

#include <string>

namespace ov {

// Opens a library by its run-time name ("libpng16.so.16"). Null, with the
// reason in *error, where it cannot be had; the fault "dlopen.<soname>" of
// OCULVIEW_FAULTS makes it fail as a missing library would.
void* OpenSystemLibrary(const char* soname, std::string* error);

// A function of a library opened above; null, with the reason in *error,
// where the library has none of that name.
void* SystemLibraryFunction(void* library, const char* soname, const char* name, std::string* error);

// Closes a library whose table could not be completed.
void CloseSystemLibrary(void* library);

}  // namespace ov

#endif
