/*
 * Checks bitmap and icon files held in memory and rearranges their bytes into resource data. Sizes
 * and offsets found in a file are compared with its length before they are used, and a refusal
 * returns false with the reason in *why.
 */
#include "image_files.h"

#include "byte_writer.h"

namespace rescomp {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kSmallestInfoHeader = 12;

// The casts keep bytes above 0x7F from being sign-extended. Callers must have checked that the
// bytes exist.
uint32_t Read16(const std::string& f, size_t at) {
    return static_cast<uint8_t>(f[at]) | static_cast<uint32_t>(static_cast<uint8_t>(f[at + 1])) << 8;
}
uint32_t Read32(const std::string& f, size_t at) { return Read16(f, at) | Read16(f, at + 2) << 16; }

}  // namespace

bool BitmapResource(const std::string& file, std::vector<uint8_t>* out, std::string* why) {
    if (file.size() < kFileHeaderSize + kSmallestInfoHeader || file[0] != 'B' || file[1] != 'M') {
        *why = "not a BMP file";
        return false;
    }
    uint32_t headerSize = Read32(file, kFileHeaderSize);
    // The first check guarantees at least 26 bytes, so this subtraction cannot wrap.
    if (headerSize < kSmallestInfoHeader || headerSize > file.size() - kFileHeaderSize) {
        *why = "BMP file with a bad header";
        return false;
    }
    out->assign(file.begin() + kFileHeaderSize, file.end());
    return true;
}

bool IconResourcesFromFile(const std::string& file, uint16_t firstId, IconResources* out, std::string* why) {
    if (file.size() < 6 || Read16(file, 0) != 0 || Read16(file, 2) != 1) {
        *why = "not an icon file";
        return false;
    }
    uint32_t count = Read16(file, 4);
    // The directory must fit in the file, and the ids counted up from firstId must stay within 16
    // bits.
    if (count == 0 || file.size() < 6 + 16ull * count || uint32_t{firstId} + count > 0xFFFF) {
        *why = "icon file with a bad directory";
        return false;
    }
    ByteWriter group;
    group.U16(0);
    group.U16(1);
    group.U16(static_cast<uint16_t>(count));
    out->images.clear();
    for (uint32_t i = 0; i < count; ++i) {
        size_t e = 6 + 16 * i;
        uint32_t size = Read32(file, e + 8), offset = Read32(file, e + 12);
        // Comparing size with what remains after offset avoids a 32-bit sum that could wrap round.
        if (offset > file.size() || size > file.size() - offset || size == 0) {
            *why = "icon image " + std::to_string(i + 1) + " lies outside the file";
            return false;
        }
        out->images.emplace_back(file.begin() + offset, file.begin() + offset + size);
        for (size_t k = 0; k < 4; ++k) group.U8(static_cast<uint8_t>(file[e + k]));  // size, colours, reserved
        group.U16(static_cast<uint16_t>(Read16(file, e + 4)));                       // planes
        group.U16(static_cast<uint16_t>(Read16(file, e + 6)));                       // bits per pixel
        group.U32(size);
        // Image i in the list gets id firstId + i, so callers must number the images in that
        // order.
        group.U16(static_cast<uint16_t>(firstId + i));
    }
    out->group = group.bytes();
    return true;
}

}  // namespace rescomp
