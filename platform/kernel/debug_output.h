// The debugger's stream of OutputDebugStringA: OCULVIEW_DEBUG_OUTPUT.
#ifndef PLATFORM_KERNEL_DEBUG_OUTPUT_H
#define PLATFORM_KERNEL_DEBUG_OUTPUT_H

#include <string>

namespace ov {

// Opens the named file once as each text will, to find out at start-up
// whether the texts can reach it; false with the reason when they cannot.
bool TryDebugOutput(std::string* error);

}  // namespace ov

#endif
