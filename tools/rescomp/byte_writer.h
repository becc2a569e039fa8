// Little-endian output with the alignment the resource formats ask for.
#ifndef TOOLS_RESCOMP_BYTE_WRITER_H
#define TOOLS_RESCOMP_BYTE_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

// Values go out low byte first whatever the host's byte order, so U32(0x00010002) appends 02 00 01
// 00.
class ByteWriter {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    // A zero-terminated UTF-16 string.
    void Str(const std::u16string& s) {
        for (char16_t c : s) U16(c);
        U16(0);
    }
    void Bytes(const std::vector<uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    // Pads with zeros up to a multiple of n, counted from the start of the buffer: 10 bytes
    // aligned to 4 become 12. n must not be zero.
    void Align(size_t n) {
        while (bytes_.size() % n) U8(0);
    }
    // Overwrites bytes that were already appended and never grows the buffer, so at + 1 must lie
    // inside it.
    void Put16(size_t at, uint16_t v) {
        bytes_[at] = static_cast<uint8_t>(v);
        bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void Put32(size_t at, uint32_t v) {
        Put16(at, static_cast<uint16_t>(v));
        Put16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    size_t size() const { return bytes_.size(); }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace rescomp

#endif
