// The tree of a VS_VERSIONINFO resource: nodes of (wLength, wValueLength,
// wType, key, value, children), each 32-bit aligned from the block's start.
#ifndef PLATFORM_RESOURCES_VERSION_BLOCK_H
#define PLATFORM_RESOURCES_VERSION_BLOCK_H

#include <string>

#include "platform/resources/byte_view.h"

namespace ov::resources {

struct VersionNode {
    uint64_t offset = 0;
    uint64_t end = 0;   // offset + wLength
    uint16_t type = 0;  // 1: text value (length in UTF-16 units), 0: binary
    std::string key;
    uint64_t valueOffset = 0;
    uint64_t valueBytes = 0;
    uint64_t childrenOffset = 0;
};

constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr uint64_t kFixedFileInfoSize = 52;

// The node at `offset`, which must end by `limit`; false when its lengths do
// not fit (wLength 0 or past its parent, a value past the node, no key
// terminator).
bool ReadVersionNode(const ByteView& block, uint64_t offset, uint64_t limit, VersionNode* node);

// The child of `parent` whose key equals `key` without regard to ASCII case.
bool FindVersionChild(const ByteView& block, const VersionNode& parent, const std::string& key, VersionNode* child);

// The root node of a version resource of `size` bytes: key "VS_VERSION_INFO"
// and, when a value is present, a VS_FIXEDFILEINFO of the right signature.
bool ReadVersionRoot(const ByteView& block, VersionNode* root);

}  // namespace ov::resources

#endif
