/*
 * Builds Windows resource trees and version blocks byte by byte and places them in small PE or ELF
 * images. A VersionBlock result can serve as a resource's data, BuildTree lays resources out as
 * one section, and either wrapper takes that section as plain bytes. For a PE image the tree needs
 * kSectionRva as its base, or its data addresses will not match the place the section is mapped
 * to. Buffers start zeroed, so an unwritten field reads as 0, and offsets and lengths are filled
 * in once the part they describe has been placed.
 */
#include "rsrc_fixture.h"

#include <cstring>
#include <functional>
#include <map>

namespace fixture {

namespace {

// Grows the buffer, low byte first, while Put16 and Put32 overwrite bytes that must already exist.
void Append16(Bytes* b, uint16_t v) {
    b->push_back(static_cast<uint8_t>(v));
    b->push_back(static_cast<uint8_t>(v >> 8));
}
// Adds nothing when the size is already a multiple of `to`; a size of 78 padded to 4 becomes 80.
void Pad(Bytes* b, size_t to) {
    while (b->size() % to) b->push_back(0);
}
// Turns each byte into one UTF-16 unit, so the text must be ASCII and its size() is also its
// length in units. The cast to uint8_t keeps a negative char from being sign-extended.
void AppendUtf16(Bytes* b, const std::string& ascii, bool terminate) {
    for (char c : ascii) Append16(b, static_cast<uint8_t>(c));
    if (terminate) Append16(b, 0);
}

}  // namespace

void Put16(Bytes* b, size_t at, uint16_t v) {
    (*b)[at] = static_cast<uint8_t>(v);
    (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes* b, size_t at, uint32_t v) {
    Put16(b, at, static_cast<uint16_t>(v));
    Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
uint32_t Get32(const Bytes& b, size_t at) {
    // The top byte is widened to unsigned before the shift, since shifting it as an int could
    // reach the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Works in passes: directories first, then name strings, data entries and data, each pass filling
// in the offsets the earlier ones left open. One resource with numeric ids and base 0x1000 gives
// directories at 0, 24 and 48, its data entry at 72 and its data at 88, so the stored RVA is
// 0x1058.
Bytes BuildTree(const std::vector<Resource>& resources, uint32_t baseRva, TreeLayout* layout) {
    // Keys in first-seen order.
    std::vector<std::string> typeKeys;
    std::map<std::string, std::vector<size_t>> byType;
    auto key = [](uint16_t id, const std::string& name) { return name.empty() ? "#" + std::to_string(id) : name; };
    for (size_t i = 0; i < resources.size(); ++i) {
        std::string k = key(resources[i].typeId, resources[i].typeName);
        // The key is recorded only on first sight, because iterating the map would give sorted
        // order instead of the caller's.
        if (!byType.count(k)) typeKeys.push_back(k);
        byType[k].push_back(i);
    }
    Bytes t;
    std::vector<std::pair<size_t, size_t>> fixups;  // (field offset, index of target) filled below
    // Appends a zeroed directory of a 16-byte header and 8 bytes per entry. It returns an offset,
    // not a pointer, because later growth may move the buffer.
    auto directory = [&t](size_t count) {
        size_t at = t.size();
        t.resize(at + 16 + 8 * count, 0);
        Put16(&t, at + 14, static_cast<uint16_t>(count));
        return at;
    };
    struct NameField {
        size_t field;
        std::string text;
    };
    std::vector<NameField> nameFields;
    std::vector<std::pair<size_t, size_t>> dataEntryFields;  // (field, resource index)
    size_t root = directory(typeKeys.size());
    for (size_t ti = 0; ti < typeKeys.size(); ++ti) {
        const auto& members = byType[typeKeys[ti]];
        const Resource& first = resources[members[0]];
        size_t typeEntry = root + 16 + 8 * ti;
        if (first.typeName.empty())
            Put32(&t, typeEntry, first.typeId);
        else
            nameFields.push_back({typeEntry, first.typeName});
        size_t names = directory(members.size());
        // The high bit marks the offset as that of a subdirectory; the data entry offsets written
        // further down leave it clear.
        Put32(&t, typeEntry + 4, 0x80000000u | static_cast<uint32_t>(names));
        for (size_t ni = 0; ni < members.size(); ++ni) {
            const Resource& r = resources[members[ni]];
            size_t nameEntry = names + 16 + 8 * ni;
            if (r.name.empty())
                Put32(&t, nameEntry, r.nameId);
            else
                nameFields.push_back({nameEntry, r.name});
            size_t langs = directory(1);
            Put32(&t, nameEntry + 4, 0x80000000u | static_cast<uint32_t>(langs));
            Put32(&t, langs + 16, r.language);
            dataEntryFields.push_back({langs + 20, members[ni]});
        }
    }
    if (layout) *layout = TreeLayout{};
    for (const NameField& f : nameFields) {
        // Offset 0 can stand for "not set yet" because the root directory always occupies the
        // start of the tree.
        if (layout && layout->firstNameString == 0) layout->firstNameString = t.size();
        Put32(&t, f.field, 0x80000000u | static_cast<uint32_t>(t.size()));
        // Resource names are counted strings: the length in units comes first and no terminator
        // follows.
        Append16(&t, static_cast<uint16_t>(f.text.size()));
        AppendUtf16(&t, f.text, false);
    }
    Pad(&t, 4);
    std::vector<size_t> entryAt;
    for (const auto& [field, index] : dataEntryFields) {
        if (layout && entryAt.empty()) layout->firstDataEntry = t.size();
        Put32(&t, field, static_cast<uint32_t>(t.size()));
        entryAt.push_back(t.size());
        t.resize(t.size() + 16, 0);
    }
    for (size_t i = 0; i < dataEntryFields.size(); ++i) {
        // Padding comes before the address is taken, so the stored RVA points at the data and not
        // at the filler.
        Pad(&t, 8);
        const Resource& r = resources[dataEntryFields[i].second];
        Put32(&t, entryAt[i], baseRva + static_cast<uint32_t>(t.size()));
        Put32(&t, entryAt[i] + 4, static_cast<uint32_t>(r.data.size()));
        t.insert(t.end(), r.data.begin(), r.data.end());
    }
    Pad(&t, 4);
    return t;
}

// The headers fill exactly one 0x200-byte file block: the PE signature is at 0x80, the optional
// header at 0x98 and the section header at 0x178. The section follows at 0x200, which is the value
// handed back through sectionFileOffset.
Bytes WrapInPe(const Bytes& section, size_t* sectionFileOffset) {
    Bytes f(0x200, 0);
    f[0] = 'M';
    f[1] = 'Z';
    const size_t pe = 0x80;
    Put32(&f, 0x3C, pe);
    Put32(&f, pe, 0x00004550);
    size_t coff = pe + 4;
    Put16(&f, coff, 0x14C);
    Put16(&f, coff + 2, 1);
    // The optional header size, 224, is 96 fixed bytes plus 16 directories of 8 bytes; the section
    // header is placed by the same number.
    Put16(&f, coff + 16, 224);
    Put16(&f, coff + 18, 0x2102);  // executable image, 32-bit, DLL
    size_t opt = coff + 20;
    Put16(&f, opt, 0x10B);
    Put32(&f, opt + 28, 0x10000000);  // image base
    Put32(&f, opt + 32, 0x1000);      // section alignment
    Put32(&f, opt + 36, 0x200);       // file alignment
    // Rounds up to the file alignment: 0x201 bytes become 0x400, and an empty section stays at 0.
    uint32_t rawSize = static_cast<uint32_t>((section.size() + 0x1FF) & ~size_t{0x1FF});
    Put32(&f, opt + 56, kSectionRva + ((rawSize + 0xFFF) & ~0xFFFu));  // size of image
    Put32(&f, opt + 60, 0x200);                                        // size of headers
    Put32(&f, opt + 92, 16);
    // Directory 2 is the resource directory, hence 16 bytes past the start of the directories. It
    // keeps the unrounded size.
    Put32(&f, opt + 96 + 16, kSectionRva);
    Put32(&f, opt + 96 + 20, static_cast<uint32_t>(section.size()));
    size_t sh = opt + 224;
    std::memcpy(&f[sh], ".rsrc", 5);
    Put32(&f, sh + 8, static_cast<uint32_t>(section.size()));
    Put32(&f, sh + 12, kSectionRva);
    Put32(&f, sh + 16, rawSize);
    Put32(&f, sh + 20, 0x200);
    Put32(&f, sh + 36, 0x40000040);  // initialised data, readable
    if (sectionFileOffset) *sectionFileOffset = 0x200;
    // Sized first and copied into: GCC 12 at -O3 misjudges the bounds of an
    // insert at the end of a vector this size and fails the build.
    f.resize(0x200 + rawSize, 0);
    // With an empty section the file ends at 0x200, so f[0x200] would be out of range.
    if (!section.empty()) std::memcpy(&f[0x200], section.data(), section.size());
    return f;
}

// Places the name table at 64, then the section on an 8-byte boundary, then three section headers.
// There are no program headers, so the section can be found only through the section table.
Bytes WrapInElf(const Bytes& section, size_t* sectionFileOffset) {
    Bytes f(64, 0);
    const char ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::memcpy(f.data(), ident, sizeof ident);
    Put16(&f, 16, 3);     // shared object
    Put16(&f, 18, 0x3E);  // x86-64
    Put32(&f, 20, 1);
    Put16(&f, 52, 64);
    Put16(&f, 58, 64);
    Put16(&f, 60, 3);
    Put16(&f, 62, 1);
    // Section names are offsets into this table: ".shstrtab" starts at 1 and ".rsrc" at 11. The
    // array's own final NUL ends the last name.
    static const char names[] = "\0.shstrtab\0.rsrc";
    size_t namesAt = f.size();
    for (char c : names) f.push_back(static_cast<uint8_t>(c));
    Pad(&f, 8);
    size_t rsrcAt = f.size();
    if (sectionFileOffset) *sectionFileOffset = rsrcAt;
    f.insert(f.end(), section.begin(), section.end());
    Pad(&f, 8);
    size_t table = f.size();
    // Header 0 stays all zero, as ELF requires of the first section entry.
    f.resize(table + 3 * 64, 0);
    auto header = [&](int i, uint32_t name, uint32_t type, uint64_t off, uint64_t size) {
        size_t h = table + 64 * i;
        Put32(&f, h, name);
        Put32(&f, h + 4, type);
        Put32(&f, h + 24, static_cast<uint32_t>(off));
        Put32(&f, h + 32, static_cast<uint32_t>(size));
    };
    header(1, 1, 3, namesAt, sizeof names);
    header(2, 11, 1, rsrcAt, section.size());
    // The table's offset is known only now, after the section and its padding.
    Put32(&f, 40, static_cast<uint32_t>(table));
    return f;
}

Bytes VersionBlock(uint32_t fileMs, uint32_t fileLs, const std::string& key, const std::string& value) {
    // Each node: length, value length, type, key, padding, value, children.
    struct Node {
        std::string key;
        uint16_t type;
        Bytes value;
        uint16_t valueLength;
        std::vector<Node> children;
    };
    std::function<Bytes(const Node&)> emit;
    emit = [&emit](const Node& n) {
        // Six bytes are reserved for the three header fields and filled at the end, when the
        // length is known.
        Bytes b(6, 0);
        AppendUtf16(&b, n.key, true);
        Pad(&b, 4);
        b.insert(b.end(), n.value.begin(), n.value.end());
        for (const Node& c : n.children) {
            // Padding before a child is counted in the parent's length, not in that of the child
            // before it. Since each child then starts on a 4-byte boundary, the alignment worked
            // out inside its own buffer still holds in the parent.
            Pad(&b, 4);
            Bytes cb = emit(c);
            b.insert(b.end(), cb.begin(), cb.end());
        }
        Put16(&b, 0, static_cast<uint16_t>(b.size()));
        Put16(&b, 2, n.valueLength);
        Put16(&b, 4, n.type);
        return b;
    };
    Bytes ffi(52, 0);
    Put32(&ffi, 0, 0xFEEF04BD);
    Put32(&ffi, 4, 0x00010000);
    Put32(&ffi, 8, fileMs);
    Put32(&ffi, 12, fileLs);
    Put32(&ffi, 16, fileMs);
    Put32(&ffi, 20, fileLs);
    Bytes text;
    AppendUtf16(&text, value, true);
    Bytes translation;
    Append16(&translation, 0x0409);
    Append16(&translation, 1200);
    // A text value's length counts characters with the terminator, so "1.0" gives 4; the binary
    // values below give bytes.
    Node str{key, 1, text, static_cast<uint16_t>(value.size() + 1), {}};
    // The key spells the language and code page that Translation holds as numbers: 0x0409 and
    // 1200, which is 0x04b0.
    Node table{"040904b0", 1, {}, 0, {str}};
    Node sfi{"StringFileInfo", 1, {}, 0, {table}};
    Node tr{"Translation", 0, translation, 4, {}};
    Node vfi{"VarFileInfo", 1, {}, 0, {tr}};
    Node root{"VS_VERSION_INFO", 0, ffi, 52, {sfi, vfi}};
    return emit(root);
}

}  // namespace fixture
