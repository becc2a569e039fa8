// The two container formats a module file may have.
#ifndef PLATFORM_RESOURCES_EXECUTABLE_FORMATS_H
#define PLATFORM_RESOURCES_EXECUTABLE_FORMATS_H

#include "platform/resources/resource_image.h"

namespace ov::resources {

bool IsPeFile(const std::vector<uint8_t>& bytes);
bool IsElfFile(const std::vector<uint8_t>& bytes);

// Reads `size` bytes at `offset` of the file, which the caller has checked
// to lie inside it.
using FileReader = std::function<bool(uint64_t offset, uint64_t size, std::vector<uint8_t>* out)>;

// Fills image->entries from image->bytes, which hold the whole file.
bool ReadPeResources(ResourceImage* image, DWORD* error);
// Reads only the headers and the .rsrc section (an executable may be large)
// and keeps the section's bytes in image->bytes.
bool ReadElfResources(uint64_t fileSize, const FileReader& read, ResourceImage* image, DWORD* error);

}  // namespace ov::resources

#endif
