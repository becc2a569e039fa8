#include <cstring>

#include "platform/resources/byte_view.h"
#include "platform/resources/executable_formats.h"

namespace ov::resources {

namespace {

constexpr uint32_t kSectionNoBits = 8;

}  // namespace

bool IsElfFile(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
}

bool ReadElfResources(ResourceImage* image, DWORD* error) {
    *error = ERROR_BAD_EXE_FORMAT;
    ByteView file(image->bytes.data(), image->bytes.size());
    if (file.size() < 0x34 || file.data()[5] != 1) return false;  // little-endian only
    bool is64 = file.data()[4] == 2;
    if (!is64 && file.data()[4] != 1) return false;

    uint64_t tableOffset = 0;
    uint16_t entrySize, count, namesIndex;
    if (is64) {
        if (!file.U64(0x28, &tableOffset) || !file.U16(0x3A, &entrySize) || !file.U16(0x3C, &count) ||
            !file.U16(0x3E, &namesIndex))
            return false;
    } else {
        uint32_t off32;
        if (!file.U32(0x20, &off32) || !file.U16(0x2E, &entrySize) || !file.U16(0x30, &count) ||
            !file.U16(0x32, &namesIndex))
            return false;
        tableOffset = off32;
    }
    if (count == 0) {
        *error = ERROR_SUCCESS;
        image->bytes.clear();
        return true;
    }
    if (entrySize < (is64 ? 64u : 40u) || !file.Has(tableOffset, uint64_t{count} * entrySize) || namesIndex >= count)
        return false;

    struct Header {
        uint32_t name, type;
        uint64_t offset, size;
    };
    auto header = [&](uint16_t i) {
        uint64_t h = tableOffset + uint64_t{entrySize} * i;
        Header r{};
        file.U32(h, &r.name);
        file.U32(h + 4, &r.type);
        if (is64) {
            file.U64(h + 24, &r.offset);
            file.U64(h + 32, &r.size);
        } else {
            uint32_t o = 0, s = 0;
            file.U32(h + 16, &o);
            file.U32(h + 20, &s);
            r.offset = o;
            r.size = s;
        }
        return r;
    };
    Header names = header(namesIndex);
    if (!file.Has(names.offset, names.size)) return false;

    static const char kName[] = ".rsrc";
    for (uint16_t i = 0; i < count; ++i) {
        Header h = header(i);
        if (h.name >= names.size || names.size - h.name < sizeof kName) continue;
        if (std::memcmp(file.data() + names.offset + h.name, kName, sizeof kName) != 0) continue;
        if (h.type == kSectionNoBits || !file.Has(h.offset, h.size)) return false;
        // Only the section is kept; the tree and its data RVAs are relative
        // to its first byte.
        std::vector<uint8_t> section(image->bytes.begin() + static_cast<ptrdiff_t>(h.offset),
                                     image->bytes.begin() + static_cast<ptrdiff_t>(h.offset + h.size));
        image->bytes.swap(section);
        size_t size = image->bytes.size();
        auto map = [size](uint32_t rva, uint32_t length, size_t* offset) {
            if (rva > size || length > size - rva) return false;
            *offset = rva;
            return true;
        };
        if (!ReadResourceTree(image, 0, size, map)) return false;
        *error = ERROR_SUCCESS;
        return true;
    }
    *error = ERROR_SUCCESS;
    image->bytes.clear();
    return true;
}

}  // namespace ov::resources
