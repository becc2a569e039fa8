/*
 * Serialises a version tree into the nested binary layout of a Windows version resource. The root
 * node wraps the fixed information block, and a recursive writer emits a node's header, key, value
 * and children. A failure in a child passes up through its parents.
 */
#include "version_writer.h"

#include "byte_writer.h"

namespace rescomp {

namespace {

constexpr uint32_t kSignature = 0xFEEF04BD;
constexpr uint32_t kStructVersion = 0x00010000;

bool WriteNode(const VersionNode& node, std::vector<uint8_t>* out) {
    ByteWriter w;
    w.U16(0);
    w.U16(node.valueLength);
    w.U16(node.isText ? 1 : 0);
    w.Str(node.key);
    w.Align(4);
    w.Bytes(node.value);
    for (const VersionNode& child : node.children) {
        w.Align(4);
        // The child is built from offset zero in its own buffer, so its inner alignment holds only
        // because the parent is aligned before the append.
        std::vector<uint8_t> bytes;
        if (!WriteNode(child, &bytes)) return false;
        w.Bytes(bytes);
    }
    if (w.size() > 0xFFFF) return false;
    // The length is known only now, so it replaces the zero written first.
    w.Put16(0, static_cast<uint16_t>(w.size()));
    *out = w.bytes();
    return true;
}

}  // namespace

bool WriteVersionInfo(const VersionInfo& info, std::vector<uint8_t>* out) {
    ByteWriter fixed;
    fixed.U32(kSignature);
    fixed.U32(kStructVersion);
    fixed.U32(info.fileVersionMs);
    fixed.U32(info.fileVersionLs);
    fixed.U32(info.productVersionMs);
    fixed.U32(info.productVersionLs);
    fixed.U32(info.fileFlagsMask);
    fixed.U32(info.fileFlags);
    fixed.U32(info.fileOs);
    fixed.U32(info.fileType);
    fixed.U32(info.fileSubtype);
    fixed.U32(0);  // no file date
    fixed.U32(0);
    VersionNode root;
    root.key = u"VS_VERSION_INFO";
    root.isText = false;
    root.value = fixed.bytes();
    root.valueLength = static_cast<uint16_t>(root.value.size());
    root.children = info.children;
    return WriteNode(root, out);
}

}  // namespace rescomp
