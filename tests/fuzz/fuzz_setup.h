// What every target does once before its first input: the headless device
// (no window, no input, virtual nothing), and no trace or script of the
// caller's environment.
#ifndef TESTS_FUZZ_FUZZ_SETUP_H
#define TESTS_FUZZ_FUZZ_SETUP_H

#include <stdlib.h>
#include <string.h>

#include "localisation/resource_module.h"
#include "shell/viewer.h"

namespace ovfuzz {

inline void SetUpLayer() {
    setenv("OCULVIEW_DEVICE", "headless", 1);
    unsetenv("OCULVIEW_SCRIPT");
    unsetenv("OCULVIEW_TRACE");
    unsetenv("OCULVIEW_FAULTS");
    unsetenv("OCULVIEW_DEBUG_OUTPUT");
    strcpy(ProgramDirectory, "C:\\Viewer");
    ProgramDirectoryKnown = 1;
    // No module can give the first-run prompt, so "-R" on a fuzzed command
    // line fails to open a dialog instead of waiting for a click.
    ResourceModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7FFF0000));
}

}  // namespace ovfuzz

#endif
