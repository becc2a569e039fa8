/*
 * Serializes a Dialog into the classic or the extended template layout, header first, then each
 * control in order. The extended flag of the dialog decides field order and widths for both, so
 * the two parts cannot differ in form.
 */
#include "dialog_writer.h"

#include "byte_writer.h"

namespace rescomp {

namespace {

// A leading 0xFFFF marks an ordinal; without it a reader takes the words as a string. None writes
// the same single zero word as an empty string.
void WriteNameOrOrdinal(ByteWriter& w, const NameOrOrdinal& n) {
    switch (n.kind) {
    case NameOrOrdinal::None:
        w.U16(0);
        break;
    case NameOrOrdinal::Ordinal:
        w.U16(0xFFFF);
        w.U16(n.ordinal);
        break;
    case NameOrOrdinal::Text:
        w.Str(n.text);
        break;
    }
}

// Negative coordinates keep their bit pattern: -3 is written as 0xFFFD.
uint16_t U16(int16_t v) { return static_cast<uint16_t>(v); }

}  // namespace

std::vector<uint8_t> WriteDialog(const Dialog& d) {
    ByteWriter w;
    if (d.extended) {
        // Version 1 and the 0xFFFF mark let a reader recognize the extended form.
        w.U16(1);
        w.U16(0xFFFF);
        w.U32(d.helpId);
        w.U32(d.exStyle);
        w.U32(d.style);
    } else {
        w.U32(d.style);
        w.U32(d.exStyle);
    }
    w.U16(static_cast<uint16_t>(d.controls.size()));
    w.U16(U16(d.x));
    w.U16(U16(d.y));
    w.U16(U16(d.cx));
    w.U16(U16(d.cy));
    WriteNameOrOrdinal(w, d.menu);
    WriteNameOrOrdinal(w, d.windowClass);
    w.Str(d.caption);
    if (d.hasFont) {
        w.U16(d.pointSize);
        if (d.extended) {
            w.U16(d.weight);
            w.U8(d.italic);
            w.U8(d.charset);
        }
        w.Str(d.fontFace);
    }
    for (const DialogControl& c : d.controls) {
        // Controls start on 4-byte boundaries measured from the template's start.
        w.Align(4);
        if (d.extended) {
            w.U32(c.helpId);
            w.U32(c.exStyle);
            w.U32(c.style);
        } else {
            w.U32(c.style);
            w.U32(c.exStyle);
        }
        w.U16(U16(c.x));
        w.U16(U16(c.y));
        w.U16(U16(c.cx));
        w.U16(U16(c.cy));
        if (d.extended)
            w.U32(c.id);
        else
            w.U16(static_cast<uint16_t>(c.id));
        WriteNameOrOrdinal(w, c.windowClass);
        WriteNameOrOrdinal(w, c.text);
        w.U16(0);  // no creation data
    }
    return w.bytes();
}

}  // namespace rescomp
