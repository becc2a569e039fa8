// Bounds-checked little-endian reads over bytes that come from outside.
#ifndef PLATFORM_RESOURCES_BYTE_VIEW_H
#define PLATFORM_RESOURCES_BYTE_VIEW_H

#include <cstddef>
#include <cstdint>

namespace ov::resources {

class ByteView {
public:
    ByteView() = default;
    ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    // True when [offset, offset + length) lies inside the view; safe against
    // wrap-around for any 64-bit inputs.
    bool Has(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
    // On failure the value is set to 0.
    bool U16(uint64_t offset, uint16_t* v) const {
        *v = 0;
        if (!Has(offset, 2)) return false;
        *v = static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
        return true;
    }
    bool U32(uint64_t offset, uint32_t* v) const {
        *v = 0;
        if (!Has(offset, 4)) return false;
        *v = static_cast<uint32_t>(data_[offset]) | static_cast<uint32_t>(data_[offset + 1]) << 8 |
             static_cast<uint32_t>(data_[offset + 2]) << 16 | static_cast<uint32_t>(data_[offset + 3]) << 24;
        return true;
    }
    bool U64(uint64_t offset, uint64_t* v) const {
        uint32_t lo = 0, hi = 0;
        *v = 0;
        if (!U32(offset, &lo) || !U32(offset + 4, &hi)) return false;
        *v = static_cast<uint64_t>(hi) << 32 | lo;
        return true;
    }
    ByteView Sub(uint64_t offset, uint64_t length) const {
        if (!Has(offset, length)) return ByteView();
        return ByteView(data_ + offset, static_cast<size_t>(length));
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace ov::resources

#endif
