// Bitmap and icon files turned into their resource forms.
#ifndef TOOLS_RESCOMP_IMAGE_FILES_H
#define TOOLS_RESCOMP_IMAGE_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

// A bitmap resource is the .bmp file without its 14-byte file header.
bool BitmapResource(const std::string& file, std::vector<uint8_t>* out, std::string* why);

struct IconResources {
    std::vector<std::vector<uint8_t>> images;  // one RT_ICON each
    std::vector<uint8_t> group;                // the RT_GROUP_ICON directory
};

// The images of an .ico file numbered from `firstId`, and the group
// directory that names them.
bool IconResourcesFromFile(const std::string& file, uint16_t firstId, IconResources* out, std::string* why);

}  // namespace rescomp

#endif
