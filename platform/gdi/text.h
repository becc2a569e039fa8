// Glyph drawing with fontconfig and FreeType, for TextOutA and for the
// layer's own drawing of dialogs and message boxes. Text is UTF-8, decoded
// only here.
#ifndef PLATFORM_GDI_TEXT_H
#define PLATFORM_GDI_TEXT_H

#include <string_view>

#include "platform/gdi/pixmap.h"

namespace ov::text {

struct Font;

// The DC's default font (what TextOutA uses).
const Font* DefaultFont();
int DefaultFontPixels();
// The default font's face at another pixel size, for a screen that draws
// TextOutA's text again at its own scale.
const Font* DefaultFontAtPixels(int pixels);
// A face resolved through fontconfig's substitution (e.g. "MS Sans Serif"),
// at a point size for 96 dots per inch; bold on request.
const Font* FindFont(const char* face, int pointSize, bool bold = false);

int LineHeight(const Font* font);
int Ascent(const Font* font);
int TextWidth(const Font* font, std::string_view utf8);

// Draws one line with its cell's top-left corner at (x, y), clipped to the
// pixmap. With opaque, the cell (text width x line height) is first filled
// with bk.
void DrawTextLine(Pixmap& target, int x, int y, std::string_view utf8, const Font* font, uint32_t rgb, bool opaque,
                  uint32_t bkRgb);

// The same, clipped to `clip` as well (a control's rectangle).
void DrawTextLineClipped(Pixmap& target, const RECT& clip, int x, int y, std::string_view utf8, const Font* font,
                         uint32_t rgb, bool opaque, uint32_t bkRgb);

// Next code point of UTF-8 text at *pos, advancing it; a byte that does not
// start a well-formed sequence reads as U+FFFD and is skipped alone.
uint32_t NextCodePoint(std::string_view utf8, size_t* pos);

}  // namespace ov::text

#endif
