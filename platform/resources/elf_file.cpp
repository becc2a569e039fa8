/*
 * Finds the .rsrc section of a little-endian ELF file, 32-bit or 64-bit, and hands its bytes to
 * ReadResourceTree. Data is fetched piece by piece through the caller's reader: header, section
 * table, section names, then the one section wanted. Sizes and offsets from the file are checked
 * against the file size before they reach the reader, which relies on that. A file without such a
 * section succeeds with no entries, while a damaged one fails with ERROR_BAD_EXE_FORMAT.
 */
#include <cstring>

#include "platform/resources/byte_view.h"
#include "platform/resources/executable_formats.h"

namespace ov::resources {

namespace {

constexpr uint32_t kSectionNoBits = 8;
constexpr size_t kHeaderSize = 64;

}  // namespace

bool IsElfFile(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
}

bool ReadElfResources(uint64_t fileSize, const FileReader& read, ResourceImage* image, DWORD* error) {
    *error = ERROR_BAD_EXE_FORMAT;
    image->bytes.clear();
    image->entries.clear();
    std::vector<uint8_t> headerBytes;
    // 0x34 bytes is the length of a 32-bit header, so the identification bytes indexed below are
    // present. A 64-bit file shorter than its own header fails in the field reads instead.
    if (fileSize < 0x34 || !read(0, fileSize < kHeaderSize ? fileSize : kHeaderSize, &headerBytes)) return false;
    ByteView header(headerBytes.data(), headerBytes.size());
    if (headerBytes[5] != 1) return false;  // little-endian only
    bool is64 = headerBytes[4] == 2;
    if (!is64 && headerBytes[4] != 1) return false;

    uint64_t tableOffset = 0;
    uint16_t entrySize, count, namesIndex;
    if (is64) {
        if (!header.U64(0x28, &tableOffset) || !header.U16(0x3A, &entrySize) || !header.U16(0x3C, &count) ||
            !header.U16(0x3E, &namesIndex))
            return false;
    } else {
        uint32_t off32;
        if (!header.U32(0x20, &off32) || !header.U16(0x2E, &entrySize) || !header.U16(0x30, &count) ||
            !header.U16(0x32, &namesIndex))
            return false;
        tableOffset = off32;
    }
    *error = ERROR_SUCCESS;
    if (count == 0) return true;  // no sections, so no resources
    *error = ERROR_BAD_EXE_FORMAT;
    uint64_t tableSize = uint64_t{count} * entrySize;
    // These checks carry the rest of the function: with entries of at least 64 or 40 bytes and a
    // table read in full, each field that section() reads for an index below count lies inside the
    // table, so it ignores the read results.
    if (entrySize < (is64 ? 64u : 40u) || namesIndex >= count || tableOffset > fileSize ||
        tableSize > fileSize - tableOffset || tableSize > kMaxModuleFileSize)
        return false;
    std::vector<uint8_t> tableBytes;
    if (!read(tableOffset, tableSize, &tableBytes)) return false;
    ByteView table(tableBytes.data(), tableBytes.size());

    struct Section {
        uint32_t name, type;
        uint64_t offset, size;
    };
    auto section = [&](uint16_t i) {
        uint64_t h = uint64_t{entrySize} * i;
        Section r{};
        table.U32(h, &r.name);
        table.U32(h + 4, &r.type);
        if (is64) {
            table.U64(h + 24, &r.offset);
            table.U64(h + 32, &r.size);
        } else {
            uint32_t o = 0, s = 0;
            table.U32(h + 16, &o);
            table.U32(h + 20, &s);
            r.offset = o;
            r.size = s;
        }
        return r;
    };
    // Compares by subtraction because offset + size, both taken from the file, could wrap around
    // in 64 bits and look small.
    auto inFile = [fileSize](const Section& s) { return s.offset <= fileSize && s.size <= fileSize - s.offset; };

    Section names = section(namesIndex);
    std::vector<uint8_t> nameBytes;
    if (!inFile(names) || names.size > kMaxModuleFileSize || !read(names.offset, names.size, &nameBytes)) return false;

    static const char kName[] = ".rsrc";
    for (uint16_t i = 0; i < count; ++i) {
        Section s = section(i);
        // The first test keeps the subtraction in the second from wrapping. sizeof kName is 6 with
        // the terminating zero, so a section named ".rsrc1" does not match.
        if (s.name >= nameBytes.size() || nameBytes.size() - s.name < sizeof kName) continue;
        if (std::memcmp(nameBytes.data() + s.name, kName, sizeof kName) != 0) continue;
        if (s.type == kSectionNoBits || !inFile(s) || s.size > kMaxModuleFileSize) return false;
        // Only the section is kept; the tree and its data RVAs are relative
        // to its first byte.
        if (!read(s.offset, s.size, &image->bytes)) return false;
        size_t size = image->bytes.size();
        // Addresses in the tree count from the start of the section, so they serve as offsets into
        // image->bytes once the range is known to fit.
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
    return true;
}

}  // namespace ov::resources
