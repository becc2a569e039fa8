#include "platform/kernel/system_library.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/faults/faults.h"

namespace ov {

SystemLibrary::SystemLibrary(const char* soname, std::initializer_list<LibraryFunction> functions) {
    if (FaultFires(("dlopen." + std::string(soname)).c_str())) {
        error_ = std::string(soname) + ": cannot open shared object file";
        return;
    }
    // Local: the pointers are the only way in, so no symbol of the library
    // can stand in for one of the program's or of a library loaded later.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error_ = reason ? reason : std::string(soname) + ": cannot be loaded";
        return;
    }
    static_assert(sizeof(void*) == sizeof(void (*)()), "dlsym gives functions as data pointers");
    for (const LibraryFunction& function : functions) {
        void* address = dlsym(handle, function.name);
        if (!address) {
            error_ = std::string(soname) + " has no function " + function.name;
            for (const LibraryFunction& filled : functions) std::memset(filled.slot, 0, sizeof address);
            dlclose(handle);
            return;
        }
        std::memcpy(function.slot, &address, sizeof address);
    }
    handle_ = handle;
}

void* SystemLibrary::function(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace ov
