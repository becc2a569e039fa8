// ParseDialogTemplate over hand-assembled DLGTEMPLATE and DLGTEMPLATEEX data.
#include <random>

#include <gtest/gtest.h>

#include "platform/resources/dialog_template.h"
#include "rsrc_fixture.h"

namespace {

using fixture::Bytes;

// Collects little-endian values in `b`. Alignment is counted from the start of `b`, so a template
// has to begin at offset 0, as both builders below arrange.
class Writer {
public:
    void W16(uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    void W32(uint32_t v) {
        W16(static_cast<uint16_t>(v));
        W16(static_cast<uint16_t>(v >> 16));
    }
    // Writes the UTF-16 units and then a zero unit, so "OK" takes 6 bytes.
    void Str(const std::u16string& s) {
        for (char16_t c : s) W16(c);
        W16(0);
    }
    // Pads with zeros to the next multiple of 4 and adds nothing when already there. The first
    // classic control ends at offset 102, so two bytes bring the second to 104.
    void Align4() {
        while (b.size() % 4) b.push_back(0);
    }
    Bytes b;
};

// The first-run prompt's shape: a caption, a font and two controls, one
// with a named class and a text, one with an atom class and an ordinal text.
Bytes ClassicTemplate() {
    Writer w;
    w.W32(0x80C800C0);  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
    w.W32(0);
    // The item count sits at offset 8, behind two 32-bit styles; the overcount checks patch it
    // there.
    w.W16(2);
    w.W16(0), w.W16(0), w.W16(271), w.W16(98);
    w.W16(0);  // no menu
    w.W16(0);  // default class
    w.Str(u"Binovue \u00fc");
    w.W16(8);
    w.Str(u"MS Sans Serif");
    w.Align4();
    w.W32(0x50010001), w.W32(0);
    w.W16(64), w.W16(79), w.W16(50), w.W16(14), w.W16(1);
    // 0xFFFF in place of a string says that an ordinal follows, here the class atom 0x80. The same
    // marker carries text id 42 in the second control.
    w.W16(0xFFFF), w.W16(0x80);
    w.Str(u"OK");
    w.W16(0);
    w.Align4();
    w.W32(0x5080180E), w.W32(0x20000);
    w.W16(14), w.W16(7), w.W16(243), w.W16(36), w.W16(0xFFFF);
    w.Str(u"Static");
    w.W16(0xFFFF), w.W16(42);
    // No creation data, and no padding after it: the 142 bytes end with a field the parser needs.
    // Trailing padding could be cut off without loss, which would defeat the truncation test.
    w.W16(0);
    return w.b;
}

Bytes ExtendedTemplate() {
    Writer w;
    // Version 1 followed by 0xFFFF is what tells the extended layout from the classic one, which
    // starts with its style.
    w.W16(1), w.W16(0xFFFF);
    w.W32(0);           // help id
    w.W32(0x00000001);  // WS_EX_DLGMODALFRAME
    w.W32(0x80C80040);
    w.W16(1);
    // -5 is stored as 0xFFFB and has to come back negative, so positions are read as signed 16-bit
    // values.
    w.W16(-5), w.W16(3), w.W16(200), w.W16(100);
    w.W16(0), w.W16(0);
    w.Str(u"Ex");
    w.W16(9), w.W16(700);
    w.b.push_back(1), w.b.push_back(0);
    w.Str(u"Tahoma");
    w.Align4();
    // Extended items start with help id, extended style and style, so the two styles are in the
    // opposite order to a classic item. The id further down is 32 bits wide instead of 16.
    w.W32(0), w.W32(0x200), w.W32(0x50000000);
    w.W16(1), w.W16(2), w.W16(3), w.W16(4);
    w.W32(1001);
    w.W16(0xFFFF), w.W16(0x81);
    w.Str(u"edit");
    w.W16(2), w.W16(0xABCD);  // two bytes of creation data
    return w.b;
}

TEST(DialogTemplate, ClassicTemplateComesBackWithEveryField) {
    Bytes data = ClassicTemplate();
    ov::resources::DialogTemplate t;
    ASSERT_TRUE(ov::resources::ParseDialogTemplate(data.data(), data.size(), &t));
    EXPECT_EQ(t.style, 0x80C800C0u);
    EXPECT_EQ(t.cx, 271);
    EXPECT_EQ(t.cy, 98);
    // Text is returned as UTF-8: the single unit U+00FC becomes the two bytes C3 BC.
    EXPECT_EQ(t.caption, "Binovue \xc3\xbc");
    EXPECT_TRUE(t.hasFont);
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.fontFace, "MS Sans Serif");
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].id, 1);
    EXPECT_EQ(t.items[0].classAtom, 0x80);
    EXPECT_EQ(t.items[0].text, "OK");
    // -1 means the text was a string, not an ordinal. The 16-bit id 0xFFFF of the second item also
    // comes back as -1.
    EXPECT_EQ(t.items[0].textId, -1);
    EXPECT_EQ(t.items[0].x, 64);
    EXPECT_EQ(t.items[0].cy, 14);
    EXPECT_EQ(t.items[1].id, -1);
    EXPECT_EQ(t.items[1].classAtom, 0);
    EXPECT_EQ(t.items[1].className, "Static");
    EXPECT_EQ(t.items[1].textId, 42);
    EXPECT_EQ(t.items[1].exStyle, 0x20000u);
    EXPECT_EQ(t.items[1].style, 0x5080180Eu);
}

TEST(DialogTemplate, ExtendedTemplateComesBackWithEveryField) {
    Bytes data = ExtendedTemplate();
    ov::resources::DialogTemplate t;
    ASSERT_TRUE(ov::resources::ParseDialogTemplate(data.data(), data.size(), &t));
    EXPECT_EQ(t.exStyle, 1u);
    EXPECT_EQ(t.x, -5);
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(t.weight, 700);
    EXPECT_TRUE(t.italic);
    EXPECT_EQ(t.fontFace, "Tahoma");
    ASSERT_EQ(t.items.size(), 1u);
    EXPECT_EQ(t.items[0].id, 1001);
    EXPECT_EQ(t.items[0].exStyle, 0x200u);
    EXPECT_EQ(t.items[0].classAtom, 0x81);
    EXPECT_EQ(t.items[0].text, "edit");
    EXPECT_EQ(t.items[0].cy, 4);
}

// Every cut of a valid template, and item counts larger than the data, are
// refused; the result is left untouched.
TEST(DialogTemplate, TruncatedOrOvercountedTemplatesAreRefused) {
    for (Bytes data : {ClassicTemplate(), ExtendedTemplate()}) {
        for (size_t cut = 0; cut < data.size(); ++cut) {
            Bytes prefix(data.begin(), data.begin() + static_cast<ptrdiff_t>(cut));
            ov::resources::DialogTemplate t;
            // A marker set before the call shows that a refused parse has not written a partly
            // read caption.
            t.caption = "untouched";
            EXPECT_FALSE(ov::resources::ParseDialogTemplate(prefix.data(), prefix.size(), &t)) << cut;
            EXPECT_EQ(t.caption, "untouched");
        }
    }
    Bytes classic = ClassicTemplate();
    // The data holds two items, so a third would have to start behind its last byte.
    fixture::Put16(&classic, 8, 3);
    ov::resources::DialogTemplate t;
    EXPECT_FALSE(ov::resources::ParseDialogTemplate(classic.data(), classic.size(), &t));
    fixture::Put16(&classic, 8, 0xFFFF);
    EXPECT_FALSE(ov::resources::ParseDialogTemplate(classic.data(), classic.size(), &t));
    EXPECT_FALSE(ov::resources::ParseDialogTemplate(nullptr, 0, &t));
}

// Random damage: whatever the bytes say, a parsed template holds no more
// items than its data could describe.
TEST(DialogTemplate, DamagedTemplatesAreParsedWithinTheirBytes) {
    std::mt19937 random(7);
    for (Bytes original : {ClassicTemplate(), ExtendedTemplate()}) {
        for (int round = 0; round < 5000; ++round) {
            Bytes data = original;
            for (int k = 0; k < 4; ++k) data[random() % data.size()] = static_cast<uint8_t>(random());
            ov::resources::DialogTemplate t;
            if (ov::resources::ParseDialogTemplate(data.data(), data.size(), &t)) {
                // 18 bytes is the fixed part of a classic item: two 32-bit styles and five 16-bit
                // fields. The 142-byte template can therefore hold at most 7. An extended item's
                // fixed part is 24 bytes, so the bound holds for it too.
                EXPECT_LE(t.items.size() * 18, data.size());
            }
        }
    }
}

}  // namespace
