/*
 * Lays out resources as a three-level directory tree of type, name and language, followed by data
 * entries, name strings and the data. Sorted maps fix the order, a first pass over them sizes the
 * tables, and a second fills them in place. Strings and data are appended last, when their offsets
 * become known, and patched into the fields noted along the way.
 */
#include <map>

#include "byte_writer.h"
#include "packing.h"

namespace rescomp {

bool operator==(const Key& a, const Key& b) {
    return a.isString == b.isString && (a.isString ? a.name == b.name : a.id == b.id);
}

// Named keys sort before numeric ones because a directory lists its named entries first and counts
// the two groups separately. Names compare by UTF-16 code unit.
bool operator<(const Key& a, const Key& b) {
    if (a.isString != b.isString) return a.isString;
    return a.isString ? a.name < b.name : a.id < b.id;
}

namespace {

// In an entry's first field this bit marks a name string offset instead of an id; in the second, a
// subdirectory instead of a data entry.
constexpr uint32_t kHighBit = 0x80000000u;

using LanguageMap = std::map<uint16_t, const Resource*>;
using NameMap = std::map<Key, LanguageMap>;
using TypeMap = std::map<Key, NameMap>;

size_t DirectorySize(size_t entries) { return 16 + 8 * entries; }

bool IsNamed(const Key& k) { return k.isString; }
// Languages are plain numbers, so this overload lets the directory lambda serve all three map
// types.
bool IsNamed(uint16_t) { return false; }

}  // namespace

std::vector<uint8_t> BuildResourceSection(const std::vector<Resource>& resources, uint32_t baseRva) {
    TypeMap types;
    // The maps hold pointers into the caller's vector, and a later resource with the same type,
    // name and language replaces the earlier one.
    for (const Resource& r : resources) types[r.type][r.name][r.language] = &r;

    // Directories first, level by level, then the data entries, the name
    // strings and the data itself.
    size_t rootSize = DirectorySize(types.size());
    size_t typeDirs = 0, nameDirs = 0, dataEntries = 0;
    for (const auto& [type, names] : types) {
        typeDirs += DirectorySize(names.size());
        for (const auto& [name, langs] : names) {
            nameDirs += DirectorySize(langs.size());
            dataEntries += langs.size();
        }
    }
    // One resource gives three 24-byte directories: typeAt 24, nameAt 48, entryAt 72, and stringAt
    // 88 after its 16-byte entry.
    size_t typeAt = rootSize, nameAt = rootSize + typeDirs, entryAt = nameAt + nameDirs;
    size_t stringAt = entryAt + 16 * dataEntries;

    ByteWriter w;
    w.bytes().resize(stringAt, 0);
    std::vector<std::pair<size_t, const Key*>> stringFields;
    std::vector<std::pair<size_t, const Resource*>> entries;

    auto directory = [&w](size_t at, const auto& map) {
        size_t named = 0;
        for (const auto& item : map) named += IsNamed(item.first) ? 1 : 0;
        // The other header fields stay zero from the resize.
        w.Put16(at + 12, static_cast<uint16_t>(named));
        w.Put16(at + 14, static_cast<uint16_t>(map.size() - named));
    };
    auto keyField = [&stringFields, &w](size_t field, const Key& key) {
        if (key.isString)
            stringFields.emplace_back(field, &key);
        else
            w.Put32(field, key.id);
    };

    directory(0, types);
    size_t t = 0;
    for (const auto& [type, names] : types) {
        size_t field = 16 + 8 * t++;
        keyField(field, type);
        w.Put32(field + 4, kHighBit | static_cast<uint32_t>(typeAt));
        directory(typeAt, names);
        size_t n = 0;
        for (const auto& [name, langs] : names) {
            size_t nameField = typeAt + 16 + 8 * n++;
            keyField(nameField, name);
            w.Put32(nameField + 4, kHighBit | static_cast<uint32_t>(nameAt));
            directory(nameAt, langs);
            size_t l = 0;
            for (const auto& [language, resource] : langs) {
                size_t langField = nameAt + 16 + 8 * l++;
                w.Put32(langField, language);
                w.Put32(langField + 4, static_cast<uint32_t>(entryAt));
                entries.emplace_back(entryAt, resource);
                entryAt += 16;
            }
            nameAt += DirectorySize(langs.size());
        }
        typeAt += DirectorySize(names.size());
    }

    for (const auto& [field, key] : stringFields) {
        // Read before the string is appended, so it is the string's own offset, counted from the
        // section start without baseRva.
        w.Put32(field, kHighBit | static_cast<uint32_t>(w.size()));
        w.U16(static_cast<uint16_t>(key->name.size()));
        for (char16_t c : key->name) w.U16(c);
    }
    for (const auto& [entry, resource] : entries) {
        w.Align(8);
        // Must follow the alignment, or it would point at the padding. With baseRva 0x1000, data
        // at offset 88 gets 0x1058.
        w.Put32(entry, baseRva + static_cast<uint32_t>(w.size()));
        w.Put32(entry + 4, static_cast<uint32_t>(resource->data.size()));
        w.Bytes(resource->data);
    }
    w.Align(8);
    return w.bytes();
}

}  // namespace rescomp
