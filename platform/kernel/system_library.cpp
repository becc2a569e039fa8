#include "platform/kernel/system_library.h"

#include <dlfcn.h>

#include "platform/faults/faults.h"

namespace ov {

void* OpenSystemLibrary(const char* soname, std::string* error) {
    if (FaultFires(("dlopen." + std::string(soname)).c_str())) {
        *error = std::string(soname) + ": cannot open shared object file";
        return nullptr;
    }
    // Local: the tables are the only way in, so no symbol of the library
    // can stand in for one of the program's or of a library loaded later.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        *error = reason ? reason : std::string(soname) + ": cannot be loaded";
    }
    return library;
}

void* SystemLibraryFunction(void* library, const char* soname, const char* name, std::string* error) {
    void* function = dlsym(library, name);
    if (!function) *error = std::string(soname) + " has no function " + name;
    return function;
}

void CloseSystemLibrary(void* library) {
    if (library) dlclose(library);
}

}  // namespace ov
