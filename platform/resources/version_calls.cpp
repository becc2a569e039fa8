// The version API over any module file, PE or ELF. GetFileVersionInfoA hands
// out the resource followed by room where VerQueryValueA puts the UTF-8 form
// of text values, as callers of the ANSI API expect char strings.
//
// What VerQueryValueA needs to know about a filled block lives in the block
// itself, so nothing outlives the caller's memory: the padding after the
// root's key holds the size the caller gave (in 32-bit units), and a tag
// right after the resource marks the room behind it as this layer's.
#include <algorithm>
#include <cstring>

#include "platform/kernel/paths.h"
#include "platform/resources/resource_image.h"
#include "platform/resources/utf16.h"
#include "platform/resources/version_block.h"

namespace ov::resources {

namespace {

uint64_t Align4(uint64_t v) { return (v + 3) & ~uint64_t{3}; }

// UTF-8 takes at most three bytes for each UTF-16 unit (two bytes), plus a
// terminator for every string.
uint64_t ConversionRoom(uint64_t resourceSize) { return Align4(resourceSize) * 2 + 4; }

// The root node's header (6 bytes) and key "VS_VERSION_INFO" (32 bytes) end
// at 38; the two bytes of padding before its value hold the filled size.
constexpr uint64_t kSizeWordOffset = 38;
constexpr uint64_t kSizeWordEnd = kSizeWordOffset + 2;
constexpr uint8_t kFilledTag[4] = {'O', 'V', 'A', '8'};

uint64_t FilledSize(uint64_t resourceSize) {
    return Align4(resourceSize) + sizeof(kFilledTag) + ConversionRoom(resourceSize);
}

// The size GetFileVersionInfoA recorded in `block` (whose root claims
// `rootLength` bytes); 0 for a block it did not fill.
uint64_t RecordedSize(const uint8_t* block, uint64_t rootLength) {
    if (rootLength < kSizeWordEnd) return 0;
    return (uint64_t(block[kSizeWordOffset]) | uint64_t(block[kSizeWordOffset + 1]) << 8) * 4;
}

// Whether the room after the resource is this layer's to write in: the size
// is known and the tag stands right after the resource, inside that size.
bool HasConversionRoom(const uint8_t* block, uint64_t rootLength, uint64_t recorded) {
    uint64_t tag = Align4(rootLength);
    if (recorded < tag + sizeof(kFilledTag)) return false;
    return std::memcmp(block + tag, kFilledTag, sizeof(kFilledTag)) == 0;
}

// The version resource of a file and its root node's length.
std::shared_ptr<ResourceImage> LoadVersion(LPCSTR fileName, const ResourceEntry** entry, uint64_t* length) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD error = ERROR_SUCCESS;
    std::shared_ptr<ResourceImage> image = LoadModuleImage(ov::ResolvePosixPath(fileName), &error);
    if (!image) {
        SetLastError(error);
        return nullptr;
    }
    const ResourceEntry* e = FindEntry(*image, RT_VERSION, MAKEINTRESOURCEA(1), 0);
    if (e == nullptr) {
        for (const ResourceEntry& other : image->entries)
            if (!other.type.isString && other.type.id == 16) {
                e = &other;
                break;
            }
    }
    VersionNode root;
    if (e == nullptr || !ReadVersionRoot(ByteView(image->Data(*e), e->size), &root)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    *entry = e;
    *length = root.end;
    return image;
}

std::vector<std::string> SplitPath(const char* path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.push_back(*p);
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

bool TextValue(const ByteView& block, const VersionNode& node, uint64_t room, LPVOID* buffer, UINT* len) {
    uint64_t base = Align4(block.size()) + sizeof(kFilledTag);
    if (room < base) return false;
    std::string text;
    uint64_t units = 0;
    for (uint16_t u; units * 2 < node.valueBytes && block.U16(node.valueOffset + units * 2, &u) && u != 0;) ++units;
    if (!Utf16ToUtf8(block, node.valueOffset, units, &text)) return false;
    uint64_t at = base + node.valueOffset / 2 * 3;
    if (at > room || text.size() + 1 > room - at) return false;
    char* out = reinterpret_cast<char*>(const_cast<uint8_t*>(block.data())) + at;
    std::memcpy(out, text.c_str(), text.size() + 1);
    *buffer = out;
    *len = static_cast<UINT>(text.size() + 1);
    return true;
}

}  // namespace

}  // namespace ov::resources

using namespace ov::resources;

extern "C" DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
    if (handle != nullptr) *handle = 0;
    const ResourceEntry* entry = nullptr;
    uint64_t length = 0;
    if (!LoadVersion(fileName, &entry, &length)) return 0;
    return static_cast<DWORD>(FilledSize(length));
}

extern "C" BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD len, LPVOID data) {
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ResourceEntry* entry = nullptr;
    uint64_t length = 0;
    std::shared_ptr<ResourceImage> image = LoadVersion(fileName, &entry, &length);
    if (!image) return FALSE;
    if (len < length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    uint8_t* out = static_cast<uint8_t*>(data);
    std::memcpy(out, image->Data(*entry), static_cast<size_t>(length));
    // The size is recorded in 32-bit units; a size that would then cut the
    // resource short records nothing, and the block is read by its root
    // alone, with no room for text.
    uint64_t recorded = std::min<uint64_t>(len, FilledSize(length)) & ~uint64_t{3};
    if (recorded < length) recorded = 0;
    if (length >= kSizeWordEnd && len >= kSizeWordEnd) {
        out[kSizeWordOffset] = static_cast<uint8_t>(recorded / 4);
        out[kSizeWordOffset + 1] = static_cast<uint8_t>(recorded / 4 >> 8);
    }
    uint64_t tag = Align4(length);
    if (recorded >= tag + sizeof(kFilledTag)) {
        std::memset(out + length, 0, static_cast<size_t>(tag - length));
        std::memcpy(out + tag, kFilledTag, sizeof(kFilledTag));
    }
    return TRUE;
}

extern "C" BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* len) {
    if (block == nullptr || subBlock == nullptr || buffer == nullptr) return FALSE;
    uint16_t rootLength;
    ByteView header(static_cast<const uint8_t*>(block), 2);
    header.U16(0, &rootLength);
    // A block this layer filled is known by its recorded size, which bounds
    // the root even when the caller has changed its copy since.
    const uint8_t* start = static_cast<const uint8_t*>(block);
    uint64_t limit = rootLength;
    uint64_t recorded = RecordedSize(start, rootLength);
    if (recorded != 0 && recorded < limit) limit = recorded;
    uint64_t room = HasConversionRoom(start, limit, recorded) ? recorded : 0;
    ByteView bytes(start, static_cast<size_t>(limit));
    VersionNode node;
    if (!ReadVersionRoot(bytes, &node)) return FALSE;
    std::vector<std::string> parts = SplitPath(subBlock);
    if (parts.empty()) {
        if (node.valueBytes < kFixedFileInfoSize) return FALSE;
        *buffer = const_cast<uint8_t*>(bytes.data() + node.valueOffset);
        if (len != nullptr) *len = static_cast<UINT>(kFixedFileInfoSize);
        return TRUE;
    }
    for (const std::string& part : parts) {
        VersionNode child;
        if (!FindVersionChild(bytes, node, part, &child)) return FALSE;
        node = child;
    }
    if (node.type == 1) {
        UINT dummy;
        return TextValue(bytes, node, room, buffer, len != nullptr ? len : &dummy) ? TRUE : FALSE;
    }
    *buffer = const_cast<uint8_t*>(bytes.data() + node.valueOffset);
    if (len != nullptr) *len = static_cast<UINT>(node.valueBytes);
    return TRUE;
}
