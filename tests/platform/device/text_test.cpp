/*
 * Checks text output at two levels: the text functions that find fonts, measure, decode UTF-8 and
 * draw a line into a pixmap, and the GDI calls that do the same through a device context. The
 * drawing tests fill a canvas with one colour, draw, and then search for the text and background
 * colours. They compare bounds and counts instead of exact glyph shapes. Glyph edges blend with
 * what lies behind them, so only fully covered pixels carry the exact text colour, and the ink
 * counts are therefore floors.
 */
#include "platform/gdi/text.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi_internal.h"
#include "platform/win32.h"

namespace ov {
namespace {

// Bounds of the pixels added so far, with right and bottom exclusive. The starting values are
// inverted so that the first pixel sets all four edges: add(3, 4) gives 3, 4, 4, 5. With nothing
// added, count is 0 and the edges mean nothing.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
        ++count;
    }
};

// Where `rgb` occurs in the pixmap.
Box Find(const Pixmap& p, uint32_t rgb) {
    Box box;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ReadRgb(p, x, y) == rgb) box.add(x, y);
    return box;
}

std::unique_ptr<Pixmap> Canvas(int w, int h, int bpp, uint32_t fill) {
    std::unique_ptr<Pixmap> p = CreatePixmap(w, h, bpp);
    FillPixmap(*p, RECT{0, 0, w, h}, fill);
    return p;
}

TEST(Text, DefaultFontIsASystemSizedFace) {
    const text::Font* font = text::DefaultFont();
    ASSERT_NE(font, nullptr);
    EXPECT_GE(text::LineHeight(font), 14);
    EXPECT_LE(text::LineHeight(font), 18);
    // The baseline lies in the lower half of the line but above its bottom, which leaves room for
    // descenders.
    EXPECT_GT(text::Ascent(font), text::LineHeight(font) / 2);
    EXPECT_LT(text::Ascent(font), text::LineHeight(font));
    // A real face: widths differ between glyphs and add up.
    const int w = text::TextWidth(font, "W");
    const int i = text::TextWidth(font, "i");
    EXPECT_GT(w, i);
    EXPECT_GT(i, 0);
    // Advances simply add up, with no kerning between this pair.
    EXPECT_EQ(text::TextWidth(font, "Wi"), w + i);
    EXPECT_EQ(text::TextWidth(font, ""), 0);
    const int width = text::TextWidth(font, "No bitmap-file found!");
    EXPECT_GT(width, 100);
    EXPECT_LT(width, 300);
}

TEST(Text, NamedFacesResolveThroughSubstitution) {
    const text::Font* small = text::FindFont("MS Sans Serif", 8);
    const text::Font* large = text::FindFont("MS Sans Serif", 24, true);
    ASSERT_NE(small, nullptr);
    EXPECT_GT(text::TextWidth(small, "Hello"), 0);
    // The size is three times as large; asking only for more than double leaves room for rounding
    // and for a different face.
    EXPECT_GT(text::LineHeight(large), 2 * text::LineHeight(small));
    EXPECT_EQ(text::FindFont("MS Sans Serif", 8), small);  // cached
    // Names that resolve to one file share its face.
    EXPECT_EQ(text::FindFont("No Such Face At All", 8), text::FindFont("Another Missing Face", 8));
    EXPECT_GT(text::TextWidth(text::FindFont("No Such Face At All", 10), "Hello"), 0);
}

TEST(Text, Utf8IsDecodedAndBadBytesReadAsReplacement) {
    // Bad input gives one replacement per rejected byte, and decoding resumes at the next byte: in
    // the last case the lone lead byte becomes U+FFFD and the bracket is still read as 0x28. The
    // literal with \xFF is split because the letter a would otherwise be taken as another hex
    // digit.
    const struct {
        const char* bytes;
        std::vector<uint32_t> points;
    } cases[] = {
        {"A\xC3\xA9", {0x41, 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},                                      // truncated
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
        {"\xFF"
         "a",
         {0xFFFD, 0x61}},
        {"\xC3(", {0xFFFD, 0x28}},
    };
    for (const auto& c : cases) {
        std::string_view s(c.bytes);
        std::vector<uint32_t> points;
        // The loop has no step of its own: NextCodePoint has to move pos forward on every call,
        // bad bytes included, or it would never end.
        for (size_t pos = 0; pos < s.size();) points.push_back(text::NextCodePoint(s, &pos));
        EXPECT_EQ(points, c.points) << c.bytes;
    }
}

TEST(Text, OpaqueFillsTheCellAndTransparentDrawsGlyphsOnly) {
    const text::Font* font = text::DefaultFont();
    const char* line = "Hello";
    const int cellW = text::TextWidth(font, line);
    const int cellH = text::LineHeight(font);
    for (bool opaque : {true, false}) {
        auto p = Canvas(120, 40, 32, 0xFFFFFF);
        text::DrawTextLine(*p, 10, 5, line, font, 0x000000, opaque, 0x0000FF);
        Box ink = Find(*p, 0x000000);
        Box bk = Find(*p, 0x0000FF);
        // Without any ink the bounds below would be the inverted starting values, so the test
        // stops here.
        ASSERT_GT(ink.count, 20) << "the text colour itself where coverage is full";
        // The ink lies inside the cell and starts near its left edge.
        EXPECT_GE(ink.left, 10);
        // The first glyph may keep a few pixels of space on its left, up to three here.
        EXPECT_LE(ink.left, 13);
        EXPECT_LE(ink.right, 10 + cellW);
        EXPECT_GE(ink.top, 5);
        EXPECT_LE(ink.bottom, 5 + cellH);
        if (opaque) {
            // The background fills exactly the text's width by the line height, starting at the
            // given point.
            EXPECT_EQ(bk.left, 10);
            EXPECT_EQ(bk.top, 5);
            EXPECT_EQ(bk.right, 10 + cellW);
            EXPECT_EQ(bk.bottom, 5 + cellH);
            // Nothing outside the cell changed.
            Box white = Find(*p, 0xFFFFFF);
            // The canvas has 4800 pixels, and those left white must be all but the cell's, so no
            // white remains inside it either.
            EXPECT_EQ(white.count, 120 * 40 - cellW * cellH);
        } else {
            EXPECT_EQ(bk.count, 0);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 120; ++x) {
                    // Black blended into white keeps the three channels equal, so a trace of the
                    // blue background colour would show up as unequal ones.
                    const uint32_t c = ReadRgb(*p, x, y);
                    // Only greys between ink and paper: glyph edges blend.
                    EXPECT_TRUE((c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == (c >> 16)) << x << "," << y;
                }
        }
    }
}

TEST(Text, ColourStaysExactOnA565Surface) {
    // The name overlay: yellow on a blue band on the front surface.
    auto p = Canvas(200, 30, 16, 0x000000);
    // Each channel of these two colours is either 0 or full, which 5 and 6 bits can hold exactly,
    // so searching for the exact values works on a 16-bit surface too.
    text::DrawTextLine(*p, 0, 0, "picture.jps", text::DefaultFont(), 0xFFFF00, true, 0x0000FF);
    EXPECT_GT(Find(*p, 0xFFFF00).count, 20);
    EXPECT_EQ(Find(*p, 0x0000FF).left, 0);
    // The band ends with the text, so the far corner keeps the canvas colour.
    EXPECT_EQ(ReadRgb(*p, 199, 29), 0x000000u);
}

TEST(Text, DrawingIsClippedToThePixmapAndTheClip) {
    auto p = Canvas(30, 10, 32, 0xFFFFFF);
    // Sixteen positions, some far outside and some across an edge. No pixel is compared; each call
    // just has to return without touching memory outside the pixmap. 1 << 29 is far off the canvas
    // yet leaves room to add a text width without overflowing an int.
    for (int x : {-1000, -7, 25, 1 << 29})
        for (int y : {-1000, -8, 6, 1 << 29}) text::DrawTextLine(*p, x, y, "WWWW", nullptr, 0, true, 0xFF0000);
    auto q = Canvas(60, 30, 32, 0xFFFFFF);
    // The opaque cell starts at (0, 0) and has to reach past column 20 and down to row 15, so that
    // the clip alone decides what changes. The changed area must then equal the clip rectangle,
    // which relies on a line height of at least 15.
    text::DrawTextLineClipped(*q, RECT{10, 5, 20, 15}, 0, 0, "WWWWWWWW", nullptr, 0, true, 0xFF0000);
    Box changed;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            if (ReadRgb(*q, x, y) != 0xFFFFFF) changed.add(x, y);
    EXPECT_EQ(changed.left, 10);
    EXPECT_EQ(changed.top, 5);
    EXPECT_EQ(changed.right, 20);
    EXPECT_EQ(changed.bottom, 15);
}

TEST(TextOut, FollowsTheDcsColoursAndBackgroundMode) {
    auto p = Canvas(300, 40, 32, 0x000000);
    HDC dc = gdi::CreateTargetDC(p.get());
    ASSERT_NE(dc, nullptr);
    SIZE size{};
    // 21 is the length of the string; these calls take a count and do not look for the terminating
    // zero.
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "No bitmap-file found!", 21, &size));
    EXPECT_EQ(size.cx, text::TextWidth(text::DefaultFont(), "No bitmap-file found!"));
    EXPECT_EQ(size.cy, text::LineHeight(text::DefaultFont()));

    // Opaque by default: the cell takes the background colour.
    SetTextColor(dc, RGB(255, 255, 0));
    // RGB() puts red in the lowest byte, whereas ReadRgb gives 0xRRGGBB, so this blue reads back
    // as 0x0000FF below.
    SetBkColor(dc, RGB(0, 0, 255));
    ASSERT_TRUE(TextOutA(dc, 4, 3, "Name.jps", 8));
    // The cell's top-left corner, which the first glyph leaves uncovered.
    EXPECT_EQ(ReadRgb(*p, 4, 3), 0x0000FFu);
    EXPECT_GT(Find(*p, 0xFFFF00).count, 10);

    auto q = Canvas(300, 40, 32, 0x000000);
    HDC dcq = gdi::CreateTargetDC(q.get());
    SetBkMode(dcq, TRANSPARENT);
    SetTextColor(dcq, RGB(255, 255, 255));
    ASSERT_TRUE(TextOutA(dcq, 2, 2, "No bitmap-file found!", 21));
    EXPECT_EQ(Find(*q, 0x0000FF).count, 0);
    Box white = Find(*q, 0xFFFFFF);
    EXPECT_GT(white.count, 40);
    EXPECT_GE(white.left, 2);
    // The size was measured through the first DC, but for the same string, and both contexts still
    // have their initial font.
    EXPECT_LE(white.right, 2 + size.cx);
    EXPECT_GE(white.top, 2);
    EXPECT_LE(white.bottom, 2 + size.cy);

    // Only the given length is drawn.
    auto r = Canvas(300, 40, 32, 0x000000);
    HDC dcr = gdi::CreateTargetDC(r.get());
    SetTextColor(dcr, RGB(255, 255, 255));
    SetBkMode(dcr, TRANSPARENT);
    ASSERT_TRUE(TextOutA(dcr, 2, 2, "No bitmap-file found!", 2));
    // The ink must end within the width of the first two letters, although the string passed goes
    // on.
    EXPECT_LE(Find(*r, 0xFFFFFF).right, 2 + text::TextWidth(nullptr, "No"));

    // A null string, a negative count and a null DC are each refused with a false result.
    EXPECT_FALSE(TextOutA(dc, 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOutA(dc, 0, 0, "abc", -1));
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "abc", 3));
    // The contexts draw into pixmaps owned by this test, so they are deleted while those still
    // exist.
    DeleteDC(dc);
    DeleteDC(dcq);
    DeleteDC(dcr);
}

}  // namespace
}  // namespace ov
