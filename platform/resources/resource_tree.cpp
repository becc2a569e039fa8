#include <set>

#include "platform/resources/byte_view.h"
#include "platform/resources/resource_image.h"
#include "platform/resources/utf16.h"

namespace ov::resources {

namespace {

constexpr uint32_t kHighBit = 0x80000000u;
// Name strings longer than this are not names any toolchain writes.
constexpr uint16_t kMaxNameUnits = 1024;
// A cap on the resources of one module, so that a crafted tree cannot make
// every later look-up slow.
constexpr size_t kMaxEntries = 65536;

struct Walk {
    ResourceImage* image;
    ByteView tree;
    const RvaMapper& map;
    // Directories already entered: a directory reached twice is a cycle or a
    // shared subtree, and is not followed again.
    std::set<uint32_t> visited;
};

bool ReadKey(const Walk& w, uint32_t nameField, ResourceKey* key) {
    if (nameField & kHighBit) {
        uint32_t offset = nameField & ~kHighBit;
        uint16_t units;
        if (!w.tree.U16(offset, &units) || units > kMaxNameUnits) return false;
        key->isString = true;
        return Utf16ToUtf8(w.tree, uint64_t{offset} + 2, units, &key->name);
    }
    if (nameField > 0xFFFF) return false;
    key->isString = false;
    key->id = static_cast<uint16_t>(nameField);
    return true;
}

// Entries of the directory at `offset`: (name field, offset field) pairs.
bool ReadDirectory(Walk& w, uint32_t offset, std::vector<std::pair<uint32_t, uint32_t>>* entries) {
    if (!w.visited.insert(offset).second) return false;
    uint16_t named, ids;
    if (!w.tree.U16(uint64_t{offset} + 12, &named) || !w.tree.U16(uint64_t{offset} + 14, &ids)) return false;
    uint64_t count = uint64_t{named} + ids;
    if (!w.tree.Has(uint64_t{offset} + 16, count * 8)) return false;
    entries->clear();
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t nameField, dataField;
        w.tree.U32(offset + 16 + 8 * i, &nameField);
        w.tree.U32(offset + 16 + 8 * i + 4, &dataField);
        entries->emplace_back(nameField, dataField);
    }
    return true;
}

void ReadLanguages(Walk& w, const ResourceKey& type, const ResourceKey& name, uint32_t offset) {
    std::vector<std::pair<uint32_t, uint32_t>> langs;
    if (!ReadDirectory(w, offset, &langs)) return;
    for (const auto& [langField, dataField] : langs) {
        // The third level is the last: anything but a data entry is malformed.
        if ((langField & kHighBit) || langField > 0xFFFF || (dataField & kHighBit)) continue;
        uint32_t rva, size, codePage;
        if (!w.tree.U32(dataField, &rva) || !w.tree.U32(uint64_t{dataField} + 4, &size) ||
            !w.tree.U32(uint64_t{dataField} + 8, &codePage))
            continue;
        size_t fileOffset;
        if (!w.map(rva, size, &fileOffset)) continue;
        if (fileOffset > w.image->bytes.size() || size > w.image->bytes.size() - fileOffset) continue;
        if (w.image->entries.size() >= kMaxEntries) return;
        ResourceEntry e;
        e.type = type;
        e.name = name;
        e.language = static_cast<uint16_t>(langField);
        e.codePage = codePage;
        e.offset = fileOffset;
        e.size = size;
        w.image->entries.push_back(std::move(e));
    }
}

}  // namespace

bool ReadResourceTree(ResourceImage* image, size_t treeOffset, size_t treeSize, const RvaMapper& dataRvaToOffset) {
    ByteView file(image->bytes.data(), image->bytes.size());
    if (!file.Has(treeOffset, treeSize)) return false;
    Walk w{image, file.Sub(treeOffset, treeSize), dataRvaToOffset, {}};
    std::vector<std::pair<uint32_t, uint32_t>> types, names;
    if (!ReadDirectory(w, 0, &types)) return false;
    for (const auto& [typeField, typeDir] : types) {
        ResourceKey type;
        if (!(typeDir & kHighBit) || !ReadKey(w, typeField, &type)) continue;
        if (!ReadDirectory(w, typeDir & ~kHighBit, &names)) continue;
        for (const auto& [nameField, nameDir] : names) {
            ResourceKey name;
            if (!(nameDir & kHighBit) || !ReadKey(w, nameField, &name)) continue;
            ReadLanguages(w, type, name, nameDir & ~kHighBit);
        }
    }
    return true;
}

}  // namespace ov::resources
