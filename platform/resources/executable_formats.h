// The two container formats a module file may have.
#ifndef PLATFORM_RESOURCES_EXECUTABLE_FORMATS_H
#define PLATFORM_RESOURCES_EXECUTABLE_FORMATS_H

#include "platform/resources/resource_image.h"

namespace ov::resources {

bool IsPeFile(const std::vector<uint8_t>& bytes);
bool IsElfFile(const std::vector<uint8_t>& bytes);

// Both fill image->entries from image->bytes, which hold the whole file; the
// ELF reader keeps only the .rsrc section's bytes afterwards.
bool ReadPeResources(ResourceImage* image, DWORD* error);
bool ReadElfResources(ResourceImage* image, DWORD* error);

}  // namespace ov::resources

#endif
