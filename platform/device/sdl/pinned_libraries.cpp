#include "platform/device/sdl/pinned_libraries.h"

#include <dlfcn.h>
#include <link.h>

namespace ov::sdl {

void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program and the vDSO have no file name to open.
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                // The handle is never closed: RTLD_NODELETE already outlives
                // it, and the reference it adds is meant to stay.
                (void)dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace ov::sdl
