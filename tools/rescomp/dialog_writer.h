// Dialog templates in their binary forms, DLGTEMPLATE and DLGTEMPLATEEX.
#ifndef TOOLS_RESCOMP_DIALOG_WRITER_H
#define TOOLS_RESCOMP_DIALOG_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

// A "string or ordinal" field.
struct NameOrOrdinal {
    enum Kind { None, Ordinal, Text } kind = None;
    uint16_t ordinal = 0;
    std::u16string text;
};

struct DialogControl {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t helpId = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    NameOrOrdinal windowClass;  // an atom (0x80 button ...) or a class name
    NameOrOrdinal text;
};

struct Dialog {
    bool extended = false;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint32_t helpId = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string caption;
    bool hasFont = false;  // DS_SETFONT is set in `style` by the caller
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 1;
    std::u16string fontFace;
    std::vector<DialogControl> controls;
};

std::vector<uint8_t> WriteDialog(const Dialog& dialog);

}  // namespace rescomp

#endif
