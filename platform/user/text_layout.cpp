/*
 * Measures text and breaks it into lines that fit a pixel width, with a font or with fixed
 * fallback metrics. WrapText cuts the text at line breaks and gives each paragraph to
 * WrapParagraph, which appends to one common list of lines. A `maxLines` of zero means no limit;
 * otherwise the list's length is tested before lines are added and the rest of the text is
 * dropped.
 */
#include <string>
#include <vector>

#include "platform/user/window_table.h"

namespace ov::user {
namespace {

// Metrics of an 8-point sans face, for a machine without any font.
constexpr int kFallbackLineHeight = 13;
constexpr int kFallbackCharWidth = 6;

// Skips UTF-8 continuation bytes (10xxxxxx), so a line is never split inside a character. `i` must
// be below text.size(), as the first step is taken unchecked.
size_t NextCharacter(std::string_view text, size_t i) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// Blanks at the end of a line show nothing but would push centred text aside.
std::string TrimEnd(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Breaks one paragraph (no line breaks in it) into lines of at most `width`.
void WrapParagraph(const text::Font* font, std::string_view paragraph, int width, size_t maxLines,
                   std::vector<std::string>* lines) {
    std::string line;
    size_t i = 0;
    bool atStart = true;
    while (i < paragraph.size()) {
        if (maxLines && lines->size() >= maxLines) return;
        // Each round takes a run of blanks and the word after it. One of the two may be empty but
        // not both, so `i` moves on every time.
        size_t spaceEnd = i;
        while (spaceEnd < paragraph.size() && paragraph[spaceEnd] == ' ') ++spaceEnd;
        size_t wordEnd = spaceEnd;
        while (wordEnd < paragraph.size() && paragraph[wordEnd] != ' ') ++wordEnd;
        std::string_view spaces = paragraph.substr(i, spaceEnd - i);
        std::string_view word = paragraph.substr(spaceEnd, wordEnd - spaceEnd);
        i = wordEnd;

        std::string candidate = line;
        candidate.append(spaces);
        candidate.append(word);
        // A width of zero or less turns wrapping off: the whole paragraph becomes one line.
        if (width <= 0 || FontTextWidth(font, candidate) <= width) {
            line = std::move(candidate);
            atStart = false;
            continue;
        }
        if (!atStart && !line.empty()) {
            lines->push_back(TrimEnd(line));
            line.clear();
            if (maxLines && lines->size() >= maxLines) return;
        }
        // Leading blanks of a paragraph are kept; those at a wrap are not.
        std::string piece = atStart ? std::string(spaces) : std::string();
        atStart = false;
        // A word that fits passes through unbroken; a longer one is split between characters. At 6
        // pixels a character and a width of 20, "abcdefgh" adds "abc" and "def" and leaves "gh" in
        // `piece`.
        for (size_t k = 0; k < word.size();) {
            size_t next = NextCharacter(word, k);
            std::string longer = piece;
            longer.append(word.substr(k, next - k));
            // A line takes at least one character even if that alone is too wide; otherwise empty
            // lines would be added.
            if (!piece.empty() && FontTextWidth(font, longer) > width) {
                lines->push_back(piece);
                if (maxLines && lines->size() >= maxLines) return;
                piece = std::string(word.substr(k, next - k));
            } else {
                piece = std::move(longer);
            }
            k = next;
        }
        // The remainder stays open, so the next word can still join it.
        line = std::move(piece);
    }
    // An empty paragraph comes straight here and adds one empty line, which keeps blank lines in
    // the text.
    if (!maxLines || lines->size() < maxLines) lines->push_back(TrimEnd(line));
}

}  // namespace

int FontLineHeight(const text::Font* font) {
    if (!font) return kFallbackLineHeight;
    int height = text::LineHeight(font);
    return height > 0 ? height : kFallbackLineHeight;
}

int FontTextWidth(const text::Font* font, std::string_view text) {
    if (font) return text::TextWidth(font, text);
    int characters = 0;
    for (size_t i = 0; i < text.size(); i = NextCharacter(text, i)) ++characters;
    return characters * kFallbackCharWidth;
}

std::vector<std::string> WrapText(const text::Font* font, std::string_view text, int width, size_t maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        if (maxLines && lines.size() >= maxLines) break;
        size_t end = text.find('\n', start);
        std::string_view paragraph =
            text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        WrapParagraph(font, paragraph, width, maxLines, &lines);
        if (end == std::string_view::npos) break;
        // After a final line break `start` equals the text's size, and one more round adds an
        // empty last line: "a\n" gives "a" and "".
        start = end + 1;
    }
    return lines;
}

}  // namespace ov::user
