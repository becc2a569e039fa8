/*
 * Locates the resource directory tree of a PE file held in memory and hands it to
 * ReadResourceTree, which fills the image's entry list. ReadPeResources follows the header offset
 * at 0x3C to the PE headers, takes the tree's RVA from the data directory, and turns it into a
 * file offset with the section table. MapRva does that translation for the tree's root and,
 * through a callback, for the data entries. `*error` is set ahead of each stage, so that an early
 * return already carries its code.
 */
#include <algorithm>

#include "platform/resources/byte_view.h"
#include "platform/resources/executable_formats.h"

namespace ov::resources {

namespace {

constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr unsigned kResourceDirectoryIndex = 2;

struct Section {
    uint32_t virtualAddress;
    uint32_t rawSize;  // limited to the bytes the file really has
    uint32_t rawOffset;
};

// The file offset of `size` bytes at `rva`, when one section's raw data holds
// them all.
bool MapRva(const std::vector<Section>& sections, uint32_t rva, uint32_t size, size_t* offset) {
    for (const Section& s : sections) {
        if (rva < s.virtualAddress) continue;
        uint64_t delta = uint64_t{rva} - s.virtualAddress;
        // An empty range may sit exactly at the end of the raw data: with rawSize 0x200, a delta
        // of 0x200 passes only when size is 0.
        if (delta >= s.rawSize && !(delta == s.rawSize && size == 0)) continue;
        // The first section holding the start decides; a range that runs past its raw data fails
        // and is not continued in another section.
        if (uint64_t{size} > s.rawSize - delta) return false;
        *offset = static_cast<size_t>(s.rawOffset + delta);
        return true;
    }
    return false;
}

}  // namespace

bool IsPeFile(const std::vector<uint8_t>& bytes) { return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

bool ReadPeResources(ResourceImage* image, DWORD* error) {
    *error = ERROR_BAD_EXE_FORMAT;
    ByteView file(image->bytes.data(), image->bytes.size());
    uint32_t peOffset, signature;
    if (!file.U32(0x3C, &peOffset) || !file.U32(peOffset, &signature) || signature != 0x00004550) return false;
    uint64_t coff = uint64_t{peOffset} + 4;
    uint16_t sectionCount, optionalSize, magic;
    if (!file.U16(coff + 2, &sectionCount) || !file.U16(coff + 16, &optionalSize)) return false;
    uint64_t optional = coff + 20;
    if (!file.Has(optional, optionalSize) || !file.U16(optional, &magic)) return false;

    uint64_t countField, directories;
    if (magic == kPe32Magic) {
        countField = 92;
        directories = 96;
    } else if (magic == kPe32PlusMagic) {
        countField = 108;
        directories = 112;
    } else {
        return false;
    }
    uint32_t directoryCount = 0, rsrcRva = 0, rsrcSize = 0;
    // A directory slot takes 8 bytes, so the resource slot lies at 96 + 16 = 112 in PE32 and at
    // 112 + 16 = 128 in PE32+.
    uint64_t rsrcField = directories + 8 * kResourceDirectoryIndex;
    // The whole optional header was found to lie in the file, so optionalSize alone guards these
    // reads.
    if (optionalSize >= countField + 4) file.U32(optional + countField, &directoryCount);
    bool hasDirectory = directoryCount > kResourceDirectoryIndex && optionalSize >= rsrcField + 8;
    if (hasDirectory) {
        file.U32(optional + rsrcField, &rsrcRva);
        file.U32(optional + rsrcField + 4, &rsrcSize);
    }

    std::vector<Section> sections;
    uint64_t table = optional + optionalSize;
    if (!file.Has(table, uint64_t{sectionCount} * 40)) return false;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        uint64_t h = table + 40u * i;
        Section s{};
        uint32_t rawSize;
        file.U32(h + 12, &s.virtualAddress);
        file.U32(h + 16, &rawSize);
        file.U32(h + 20, &s.rawOffset);
        // Skipping a section that starts past the file's end also keeps the subtraction below from
        // wrapping.
        if (s.rawOffset >= file.size()) continue;
        s.rawSize = static_cast<uint32_t>(std::min<uint64_t>(rawSize, file.size() - s.rawOffset));
        sections.push_back(s);
    }

    *error = ERROR_SUCCESS;
    if (rsrcRva == 0 || rsrcSize == 0) return true;  // a module without resources

    *error = ERROR_BAD_EXE_FORMAT;
    size_t treeOffset;
    // Only the 16-byte root directory header has to map here; the tree walk checks the rest
    // against treeSize.
    if (!MapRva(sections, rsrcRva, 16, &treeOffset)) return false;
    // Directory offsets are relative to the tree's start and may reach to the
    // end of the section that holds it.
    size_t treeSize = 0;
    for (const Section& s : sections) {
        if (treeOffset >= s.rawOffset && treeOffset < uint64_t{s.rawOffset} + s.rawSize)
            treeSize = std::max<size_t>(treeSize, s.rawOffset + s.rawSize - treeOffset);
    }
    auto map = [&sections](uint32_t rva, uint32_t size, size_t* offset) { return MapRva(sections, rva, size, offset); };
    if (!ReadResourceTree(image, treeOffset, treeSize, map)) return false;
    *error = ERROR_SUCCESS;
    return true;
}

}  // namespace ov::resources
