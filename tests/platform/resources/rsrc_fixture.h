// Hand-made module files for the resource reader's tests: a resource tree
// laid out by hand, wrapped in a minimal PE32 file or an ELF file's .rsrc
// section, so that single fields can be broken on purpose.
#ifndef TESTS_PLATFORM_RESOURCES_RSRC_FIXTURE_H
#define TESTS_PLATFORM_RESOURCES_RSRC_FIXTURE_H

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

struct Resource {
    uint16_t typeId = 0;
    std::string typeName;  // used when not empty
    uint16_t nameId = 0;
    std::string name;  // used when not empty
    uint16_t language = 0;
    Bytes data;
};

// Offsets of the parts of a built tree, for tests that break them.
struct TreeLayout {
    size_t firstDataEntry = 0;   // the first IMAGE_RESOURCE_DATA_ENTRY
    size_t firstNameString = 0;  // 0 when no name is a string
};

constexpr uint32_t kSectionRva = 0x1000;

// One type directory per type, one name directory per name, one language
// entry per resource, in the given order; data RVAs are `baseRva` plus the
// offset in the returned bytes.
Bytes BuildTree(const std::vector<Resource>& resources, uint32_t baseRva, TreeLayout* layout = nullptr);

// A PE32 DLL whose only section, .rsrc at kSectionRva, holds `section`; the
// resource data directory points at its start. `pe` receives the offset of
// the "PE\0\0" signature.
Bytes WrapInPe(const Bytes& section, size_t* sectionFileOffset = nullptr);

// A 64-bit little-endian ELF file with the sections "", ".shstrtab" and
// ".rsrc" (holding `section`).
Bytes WrapInElf(const Bytes& section, size_t* sectionFileOffset = nullptr);

// A VS_VERSIONINFO block with the given file version and one string.
Bytes VersionBlock(uint32_t fileMs, uint32_t fileLs, const std::string& key, const std::string& value);

void Put16(Bytes* b, size_t at, uint16_t v);
void Put32(Bytes* b, size_t at, uint32_t v);
uint32_t Get32(const Bytes& b, size_t at);

}  // namespace fixture

#endif
