/*
 * Decodes bounds-checked UTF-16LE text into UTF-8 and compares the resulting strings.
 */
#include "platform/resources/utf16.h"

namespace ov::resources {

bool Utf16ToUtf8(const ByteView& bytes, uint64_t offset, uint64_t units, std::string* out) {
    // Comparing units with half the view first keeps units * 2 from overflowing.
    if (units > bytes.size() / 2 || !bytes.Has(offset, units * 2)) return false;
    out->clear();
    for (uint64_t i = 0; i < units; ++i) {
        uint16_t u;
        bytes.U16(offset + 2 * i, &u);
        uint32_t cp = u;
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            uint16_t low;
            bytes.U16(offset + 2 * (i + 1), &low);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                cp = 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                // The following unit is not consumed, so it is decoded by itself in the next
                // round.
                cp = 0xFFFD;
            }
        } else if (u >= 0xD800 && u < 0xE000) {
            cp = 0xFFFD;
        }
        AppendUtf8(cp, out);
    }
    return true;
}

bool ReadTerminatedUtf16(const ByteView& bytes, uint64_t offset, std::string* out, uint64_t* end) {
    uint64_t units = 0;
    for (;;) {
        uint16_t u;
        // A read past the view ends the loop when no terminator turns up.
        if (!bytes.U16(offset + 2 * units, &u)) return false;
        if (u == 0) break;
        ++units;
    }
    *end = offset + 2 * units + 2;
    return Utf16ToUtf8(bytes, offset, units, out);
}

// Lengths must match first, which holds for equal names because folding ASCII letters never
// changes the byte count.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace ov::resources
