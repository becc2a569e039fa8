#include <cstring>

#include "byte_writer.h"
#include "packing.h"

namespace rescomp {

namespace {

constexpr uint32_t kPeOffset = 0x40;
constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kSectionAlignment = 0x1000;
constexpr uint32_t kSectionRva = 0x1000;
constexpr uint32_t kImageBase = 0x10000000;
constexpr uint16_t kOptionalHeaderSize = 224;
constexpr uint32_t kDataDirectories = 16;
constexpr unsigned kResourceDirectory = 2;

uint32_t AlignUp(uint32_t v, uint32_t a) { return (v + a - 1) & ~(a - 1); }

// The image checksum: 16-bit one's-complement style sum of the file with
// the checksum field counted as zero, plus the file's length.
uint32_t PeChecksum(const std::vector<uint8_t>& f, size_t checksumField) {
    uint64_t sum = 0;
    for (size_t i = 0; i + 1 < f.size(); i += 2) {
        if (i == checksumField || i == checksumField + 2) continue;
        sum += static_cast<uint32_t>(f[i] | f[i + 1] << 8);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    if (f.size() % 2) sum += f.back();
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + f.size());
}

}  // namespace

std::vector<uint8_t> BuildResourceDll(const std::vector<Resource>& resources) {
    std::vector<uint8_t> section = BuildResourceSection(resources, kSectionRva);
    uint32_t virtualSize = static_cast<uint32_t>(section.size());
    uint32_t rawSize = AlignUp(virtualSize, kFileAlignment);
    uint32_t headersSize = kFileAlignment;

    ByteWriter w;
    w.bytes().resize(headersSize, 0);
    w.Put16(0, 0x5A4D);  // "MZ"
    w.Put32(0x3C, kPeOffset);
    w.Put32(kPeOffset, 0x00004550);  // "PE\0\0"

    size_t coff = kPeOffset + 4;
    w.Put16(coff, 0x014C);  // i386
    w.Put16(coff + 2, 1);   // one section
    w.Put16(coff + 16, kOptionalHeaderSize);
    // Executable image, no line numbers or local symbols, 32-bit, DLL.
    w.Put16(coff + 18, 0x0002 | 0x0004 | 0x0008 | 0x0100 | 0x2000);

    size_t opt = coff + 20;
    w.Put16(opt, 0x010B);  // PE32
    w.bytes()[opt + 2] = 1;
    w.Put32(opt + 8, rawSize);       // initialised data
    w.Put32(opt + 20, kSectionRva);  // base of code: none, so the first section
    w.Put32(opt + 24, kSectionRva);  // base of data
    w.Put32(opt + 28, kImageBase);
    w.Put32(opt + 32, kSectionAlignment);
    w.Put32(opt + 36, kFileAlignment);
    w.Put16(opt + 40, 4);  // operating system version
    w.Put16(opt + 48, 4);  // subsystem version
    w.Put32(opt + 56, kSectionRva + AlignUp(virtualSize == 0 ? 1 : virtualSize, kSectionAlignment));
    w.Put32(opt + 60, headersSize);
    w.Put16(opt + 68, 2);                // Windows GUI
    w.Put16(opt + 70, 0x0100 | 0x0400);  // NX compatible, no SEH
    w.Put32(opt + 72, 0x100000);
    w.Put32(opt + 76, 0x1000);
    w.Put32(opt + 80, 0x100000);
    w.Put32(opt + 84, 0x1000);
    w.Put32(opt + 92, kDataDirectories);
    w.Put32(opt + 96 + 8 * kResourceDirectory, kSectionRva);
    w.Put32(opt + 96 + 8 * kResourceDirectory + 4, virtualSize);

    size_t sh = opt + kOptionalHeaderSize;
    std::memcpy(&w.bytes()[sh], ".rsrc", 5);
    w.Put32(sh + 8, virtualSize);
    w.Put32(sh + 12, kSectionRva);
    w.Put32(sh + 16, rawSize);
    w.Put32(sh + 20, headersSize);
    w.Put32(sh + 36, 0x00000040 | 0x40000000);  // initialised data, readable

    w.Bytes(section);
    w.bytes().resize(headersSize + rawSize, 0);
    w.Put32(opt + 64, PeChecksum(w.bytes(), opt + 64));
    return w.bytes();
}

}  // namespace rescomp
