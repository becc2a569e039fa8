// The version API over any module file, PE or ELF. GetFileVersionInfoA hands
// out the resource followed by room where VerQueryValueA puts the UTF-8 form
// of text values, as callers of the ANSI API expect char strings.
#include <cstring>
#include <map>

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

// Blocks filled by GetFileVersionInfoA and the size their caller gave: only
// these get text values converted, and only inside that size.
std::map<const void*, uint64_t>& FilledBlocks() {
    static std::map<const void*, uint64_t> blocks;
    return blocks;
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

bool TextValue(const ByteView& block, const VersionNode& node, const void* blockAddress, LPVOID* buffer, UINT* len) {
    auto found = FilledBlocks().find(blockAddress);
    if (found == FilledBlocks().end()) return false;
    uint64_t room = found->second;
    uint64_t base = Align4(block.size());
    if (room < base) return false;
    std::string text;
    uint64_t units = 0;
    for (uint16_t u; units * 2 < node.valueBytes && block.U16(node.valueOffset + units * 2, &u) && u != 0;) ++units;
    if (!Utf16ToUtf8(block, node.valueOffset, units, &text)) return false;
    uint64_t at = base + node.valueOffset / 2 * 3;
    if (at > room || text.size() + 1 > room - at) return false;
    char* out = static_cast<char*>(const_cast<void*>(blockAddress)) + at;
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
    return static_cast<DWORD>(Align4(length) + ConversionRoom(length));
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
    std::memcpy(data, image->Data(*entry), static_cast<size_t>(length));
    FilledBlocks()[data] = len;
    return TRUE;
}

extern "C" BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* len) {
    if (block == nullptr || subBlock == nullptr || buffer == nullptr) return FALSE;
    uint16_t rootLength;
    ByteView header(static_cast<const uint8_t*>(block), 2);
    header.U16(0, &rootLength);
    // A block this layer filled is known by its size, which bounds the root
    // even when the copy in the caller's memory has been changed since.
    uint64_t limit = rootLength;
    auto filled = FilledBlocks().find(block);
    if (filled != FilledBlocks().end() && filled->second < limit) limit = filled->second;
    ByteView bytes(static_cast<const uint8_t*>(block), static_cast<size_t>(limit));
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
        return TextValue(bytes, node, block, buffer, len != nullptr ? len : &dummy) ? TRUE : FALSE;
    }
    *buffer = const_cast<uint8_t*>(bytes.data() + node.valueOffset);
    if (len != nullptr) *len = static_cast<UINT>(node.valueBytes);
    return TRUE;
}
