// A module file's resources as the layer keeps them: the bytes that hold
// them and the flat list of (type, name, language) entries found in the
// resource directory tree of a PE file or of an ELF file's .rsrc section.
#ifndef PLATFORM_RESOURCES_RESOURCE_IMAGE_H
#define PLATFORM_RESOURCES_RESOURCE_IMAGE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace ov::resources {

// A type or name: an integer id, or a string (UTF-8).
struct ResourceKey {
    bool isString = false;
    uint16_t id = 0;
    std::string name;
};

struct ResourceEntry {
    ResourceKey type;
    ResourceKey name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    // Where the data lies in ResourceImage::bytes; always inside it.
    size_t offset = 0;
    size_t size = 0;
};

struct ResourceImage {
    std::vector<uint8_t> bytes;
    std::vector<ResourceEntry> entries;

    const uint8_t* Data(const ResourceEntry& e) const { return bytes.data() + e.offset; }
};

// Largest PE file, ELF section header table or .rsrc section the layer reads.
constexpr uint64_t kMaxModuleFileSize = 256u * 1024 * 1024;

// Finds the resources in a whole file's bytes (PE: through the resource data
// directory; ELF: the section named .rsrc). A file of either format without
// resources gives an empty list. False, with a Windows error code in `error`,
// when the bytes are not a PE or ELF file or their resource tree is unusable.
bool ParseModuleImage(std::vector<uint8_t> fileBytes, ResourceImage* image, DWORD* error);

// Reads and parses a file (POSIX path). Null, with `error` set, on failure.
std::shared_ptr<ResourceImage> LoadModuleImage(const std::string& posixPath, DWORD* error);

// Walks a resource directory tree. `tree` starts at the root directory;
// `dataRvaToOffset` maps a data entry's RVA and size to an offset in
// `image->bytes` (false when the range does not map). Unusable subtrees are
// left out; false when the root itself is unusable.
using RvaMapper = std::function<bool(uint32_t rva, uint32_t size, size_t* offset)>;
bool ReadResourceTree(ResourceImage* image, size_t treeOffset, size_t treeSize, const RvaMapper& dataRvaToOffset);

// The entry for (type, name), preferring `language`, then its primary
// language, then neutral, then US English, then the first one; null when the
// image holds none.
const ResourceEntry* FindEntry(const ResourceImage& image, LPCSTR type, LPCSTR name, uint16_t language);
bool HasType(const ResourceImage& image, LPCSTR type);

}  // namespace ov::resources

#endif
