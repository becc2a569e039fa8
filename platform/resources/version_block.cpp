/*
 * Reads the nested nodes of a version resource without copying their values. ReadVersionNode
 * checks one node against its parent's end and records block offsets; FindVersionChild steps
 * through siblings with it, and ReadVersionRoot applies it to the whole block.
 */
#include "platform/resources/version_block.h"

#include "platform/resources/utf16.h"

namespace ov::resources {

namespace {

// Rounds up to a multiple of 4: 6 becomes 8, and 8 stays 8.
uint64_t Align4(uint64_t v) { return (v + 3) & ~uint64_t{3}; }

}  // namespace

bool ReadVersionNode(const ByteView& block, uint64_t offset, uint64_t limit, VersionNode* node) {
    uint16_t length, valueLength, type;
    // The order matters: offset is known not to exceed limit before the subtraction.
    if (limit > block.size() || offset > limit || limit - offset < 6) return false;
    if (!block.U16(offset, &length) || !block.U16(offset + 2, &valueLength) || !block.U16(offset + 4, &type))
        return false;
    if (length < 6 || length > limit - offset || type > 1) return false;
    node->offset = offset;
    node->end = offset + length;
    node->type = type;
    // The view is cut at the node's end but still starts at the block's start, so offsets and
    // alignment stay relative to the block.
    ByteView inside = block.Sub(0, node->end);
    uint64_t keyEnd;
    if (!ReadTerminatedUtf16(inside, offset + 6, &node->key, &keyEnd)) return false;
    node->valueBytes = type == 1 ? uint64_t{valueLength} * 2 : valueLength;
    node->valueOffset = Align4(keyEnd);
    if (node->valueBytes == 0) {
        // A node without a value may end right after its key, with no padding: a key ending at 38
        // aligns to 40 and is pulled back to 38.
        if (node->valueOffset > node->end) node->valueOffset = node->end;
    } else if (node->valueOffset > node->end || node->valueBytes > node->end - node->valueOffset) {
        return false;
    }
    node->childrenOffset = Align4(node->valueOffset + node->valueBytes);
    return true;
}

bool FindVersionChild(const ByteView& block, const VersionNode& parent, const std::string& key, VersionNode* child) {
    uint64_t pos = parent.childrenOffset;
    // Each step moves forward by at least 6 bytes, so this ends.
    while (pos < parent.end) {
        // A malformed sibling ends the search, since its length cannot be used to find the next
        // one.
        if (!ReadVersionNode(block, pos, parent.end, child)) return false;
        if (EqualsIgnoringAsciiCase(child->key, key)) return true;
        pos = Align4(child->end);
    }
    return false;
}

bool ReadVersionRoot(const ByteView& block, VersionNode* root) {
    if (!ReadVersionNode(block, 0, block.size(), root) || root->key != "VS_VERSION_INFO") return false;
    if (root->valueBytes == 0) return true;
    uint32_t signature;
    return root->type == 0 && root->valueBytes >= kFixedFileInfoSize && block.U32(root->valueOffset, &signature) &&
           signature == kFixedFileInfoSignature;
}

}  // namespace ov::resources
