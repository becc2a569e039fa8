// Compiled resources packed as a resource directory tree: a raw .rsrc
// section, or a resource-only PE32 DLL holding it.
#ifndef TOOLS_RESCOMP_PACKING_H
#define TOOLS_RESCOMP_PACKING_H

#include <cstdint>
#include <vector>

#include "script_model.h"

namespace rescomp {

// The tree, its name strings, its data entries and the data, with data RVAs
// counted from `baseRva` (0 for a section added to an ELF file).
std::vector<uint8_t> BuildResourceSection(const std::vector<Resource>& resources, uint32_t baseRva);

// A PE32 DLL with no code, imports or exports and one .rsrc section.
std::vector<uint8_t> BuildResourceDll(const std::vector<Resource>& resources);

}  // namespace rescomp

#endif
