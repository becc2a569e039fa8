// Dialog templates (DLGTEMPLATE and DLGTEMPLATEEX) decoded into a plain
// record for the dialog manager.
#ifndef PLATFORM_RESOURCES_DIALOG_TEMPLATE_H
#define PLATFORM_RESOURCES_DIALOG_TEMPLATE_H

#include <cstdint>
#include <string>
#include <vector>

namespace ov::resources {

struct DialogItem {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    int id = 0;
    // Predefined classes: 0x80 button, 0x81 edit, 0x82 static, 0x83 list
    // box, 0x84 scroll bar, 0x85 combo box; 0 when named.
    int classAtom = 0;
    std::string className;  // UTF-8, when named
    std::string text;       // UTF-8
    int textId = -1;        // a resource id instead of a text (bitmap statics)
};

struct DialogTemplate {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string caption;               // UTF-8
    bool hasFont = false;
    int pointSize = 0;
    int weight = 0;
    bool italic = false;
    std::string fontFace;  // UTF-8
    std::vector<DialogItem> items;
};

// False for a malformed template; never reads outside [data, data + size).
bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* result);

}  // namespace ov::resources

#endif
