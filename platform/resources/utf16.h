// UTF-16LE text inside resources, turned into the UTF-8 the layer uses.
#ifndef PLATFORM_RESOURCES_UTF16_H
#define PLATFORM_RESOURCES_UTF16_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/resources/byte_view.h"

namespace ov::resources {

// One code point (at most U+10FFFF) appended as UTF-8. Inline, so that the
// resource compiler shares it without linking the layer.
inline void AppendUtf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | cp >> 6));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | cp >> 12));
        out->push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | cp >> 18));
        out->push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// `units` UTF-16LE code units at `offset`; false when they do not fit.
// Unpaired surrogates become U+FFFD.
bool Utf16ToUtf8(const ByteView& bytes, uint64_t offset, uint64_t units, std::string* out);

// A zero-terminated UTF-16LE string at `offset`; `end` receives the offset
// just past the terminator. False when no terminator lies inside the view.
bool ReadTerminatedUtf16(const ByteView& bytes, uint64_t offset, std::string* out, uint64_t* end);

// ASCII letters folded, other bytes compared as they are.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b);

}  // namespace ov::resources

#endif
