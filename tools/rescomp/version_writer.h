// VS_VERSIONINFO: the fixed file information and the tree of blocks and
// values below it.
#ifndef TOOLS_RESCOMP_VERSION_WRITER_H
#define TOOLS_RESCOMP_VERSION_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

struct VersionNode {
    std::u16string key;
    bool isText = true;  // text values count their length in UTF-16 units
    std::vector<uint8_t> value;
    uint16_t valueLength = 0;
    std::vector<VersionNode> children;
};

struct VersionInfo {
    uint32_t fileVersionMs = 0, fileVersionLs = 0;
    uint32_t productVersionMs = 0, productVersionLs = 0;
    uint32_t fileFlagsMask = 0, fileFlags = 0, fileOs = 0, fileType = 0, fileSubtype = 0;
    std::vector<VersionNode> children;
};

// False when the tree does not fit the 16-bit lengths of the format.
bool WriteVersionInfo(const VersionInfo& info, std::vector<uint8_t>* out);

}  // namespace rescomp

#endif
