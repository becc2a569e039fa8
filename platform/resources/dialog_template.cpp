/*
 * Decodes a dialog template in one forward walk over the bytes: fixed header, menu, window class,
 * caption, optional font, then the items. The classic and extended layouts are told apart once at
 * the top, and that choice picks the offsets and sizes used afterwards. Each reader hands its end
 * position to the next, and the first failed read ends the parse. The record is built in a local
 * and moved out at the end, so a malformed template leaves the caller's record as it was.
 */
#include "platform/resources/dialog_template.h"

#include "platform/resources/byte_view.h"
#include "platform/resources/utf16.h"

namespace ov::resources {

namespace {

constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT
constexpr uint16_t kOrdinalMarker = 0xFFFF;

// Round up to a multiple of 2 or 4, leaving exact multiples alone: Align4(18) is 20, Align4(20)
// stays 20. Offsets count from the first byte of the template, not from a memory address.
uint64_t Align2(uint64_t v) { return (v + 1) & ~uint64_t{1}; }
uint64_t Align4(uint64_t v) { return (v + 3) & ~uint64_t{3}; }

int16_t Signed(uint16_t v) { return static_cast<int16_t>(v); }

// A "string or ordinal" field: 0 (nothing), 0xFFFF followed by an ordinal,
// or a zero-terminated string.
bool ReadStringOrOrdinal(const ByteView& b, uint64_t* pos, std::string* text, int* ordinal) {
    uint16_t first;
    if (!b.U16(*pos, &first)) return false;
    // Both outputs are reset first: an ordinal leaves the text empty, and a string leaves the
    // ordinal at -1, which is how callers tell them apart.
    text->clear();
    *ordinal = -1;
    if (first == 0) {
        *pos += 2;
        return true;
    }
    if (first == kOrdinalMarker) {
        uint16_t id;
        if (!b.U16(*pos + 2, &id)) return false;
        *ordinal = id;
        *pos += 4;
        return true;
    }
    return ReadTerminatedUtf16(b, *pos, text, pos);
}

bool ReadItem(const ByteView& b, bool extended, uint64_t* pos, DialogItem* item) {
    uint64_t p = Align4(*pos);
    uint16_t x, y, cx, cy;
    if (extended) {
        uint32_t helpId, id;
        if (!b.U32(p, &helpId) || !b.U32(p + 4, &item->exStyle) || !b.U32(p + 8, &item->style) || !b.U16(p + 12, &x) ||
            !b.U16(p + 14, &y) || !b.U16(p + 16, &cx) || !b.U16(p + 18, &cy) || !b.U32(p + 20, &id))
            return false;
        item->id = static_cast<int>(id);
        p += 24;
    } else {
        uint16_t id;
        if (!b.U32(p, &item->style) || !b.U32(p + 4, &item->exStyle) || !b.U16(p + 8, &x) || !b.U16(p + 10, &y) ||
            !b.U16(p + 12, &cx) || !b.U16(p + 14, &cy) || !b.U16(p + 16, &id))
            return false;
        // Control ids are 16 bits here; -1 ("none") comes back as -1.
        item->id = Signed(id);
        p += 18;
    }
    item->x = Signed(x);
    item->y = Signed(y);
    item->cx = Signed(cx);
    item->cy = Signed(cy);
    int classOrdinal, textOrdinal;
    if (!ReadStringOrOrdinal(b, &p, &item->className, &classOrdinal)) return false;
    // Atom 0 means the class is given by className, so the -1 of "no ordinal" is turned into 0
    // here.
    item->classAtom = classOrdinal < 0 ? 0 : classOrdinal;
    if (!ReadStringOrOrdinal(b, &p, &item->text, &textOrdinal)) return false;
    item->textId = textOrdinal;
    uint16_t extra;
    p = Align2(p);
    if (!b.U16(p, &extra)) return false;
    // The classic form counts the size word itself, the extended form only
    // the bytes after it.
    uint64_t skip = extended ? 2 + uint64_t{extra} : (extra == 0 ? 2 : extra);
    // Four extra bytes are stored as 6 in the classic form and as 4 in the extended one; both give
    // a skip of 6. A classic count of 1 could not even cover its own size word and is refused.
    if (skip < 2 || !b.Has(p, skip)) return false;
    *pos = p + skip;
    return true;
}

}  // namespace

bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* result) {
    if (data == nullptr || result == nullptr) return false;
    ByteView b(data, size);
    DialogTemplate t;
    uint16_t version, signature, count, x, y, cx, cy;
    if (!b.U16(0, &version) || !b.U16(2, &signature)) return false;
    // The classic form has no signature: its first four bytes are the style, which is why they are
    // read again below as such.
    bool extended = version == 1 && signature == 0xFFFF;
    uint64_t p;
    if (extended) {
        uint32_t helpId;
        if (!b.U32(4, &helpId) || !b.U32(8, &t.exStyle) || !b.U32(12, &t.style) || !b.U16(16, &count) ||
            !b.U16(18, &x) || !b.U16(20, &y) || !b.U16(22, &cx) || !b.U16(24, &cy))
            return false;
        p = 26;
    } else {
        if (!b.U32(0, &t.style) || !b.U32(4, &t.exStyle) || !b.U16(8, &count) || !b.U16(10, &x) || !b.U16(12, &y) ||
            !b.U16(14, &cx) || !b.U16(16, &cy))
            return false;
        p = 18;
    }
    t.x = Signed(x);
    t.y = Signed(y);
    t.cx = Signed(cx);
    t.cy = Signed(cy);
    // Menu and window class are decoded just to move past them, since their lengths vary and the
    // caption follows; their values are dropped.
    std::string menu, windowClass;
    int menuOrdinal, classOrdinal, captionOrdinal;
    if (!ReadStringOrOrdinal(b, &p, &menu, &menuOrdinal) || !ReadStringOrOrdinal(b, &p, &windowClass, &classOrdinal) ||
        !ReadStringOrOrdinal(b, &p, &t.caption, &captionOrdinal))
        return false;
    if (t.style & kSetFont) {
        uint16_t pointSize;
        if (!b.U16(p, &pointSize)) return false;
        t.hasFont = true;
        t.pointSize = pointSize;
        p += 2;
        if (extended) {
            uint16_t weight;
            // After the weight come two single bytes. The first is the italic flag; the second is
            // checked for and skipped, but not kept.
            if (!b.U16(p, &weight) || !b.Has(p + 2, 2)) return false;
            t.weight = weight;
            t.italic = b.data()[p + 2] != 0;
            p += 4;
        }
        uint64_t end;
        if (!ReadTerminatedUtf16(b, p, &t.fontFace, &end)) return false;
        p = end;
    }
    // Every item needs at least its fixed part, so a count the data cannot
    // hold fails before anything is reserved for it.
    if (uint64_t{count} * (extended ? 24 : 18) > size) return false;
    t.items.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        DialogItem item;
        if (!ReadItem(b, extended, &p, &item)) return false;
        t.items.push_back(std::move(item));
    }
    *result = std::move(t);
    return true;
}

}  // namespace ov::resources
