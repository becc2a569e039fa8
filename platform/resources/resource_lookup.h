// Resource look-up in the program's own file and in loaded modules.
#ifndef PLATFORM_RESOURCES_RESOURCE_LOOKUP_H
#define PLATFORM_RESOURCES_RESOURCE_LOOKUP_H

#include <cstdint>
#include <vector>

#include "platform/win32.h"

namespace ov::resources {

// The bytes of a resource of `type` named `name` (an integer id through
// MAKEINTRESOURCE, or a name compared without regard to ASCII case) in the
// module; false when there is none.
bool FindResourceBytes(HMODULE module, LPCSTR type, LPCSTR name, std::vector<uint8_t>* bytes);

}  // namespace ov::resources

#endif
