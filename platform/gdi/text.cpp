/*
 * Measures and draws single lines of UTF-8 text in a pixmap, with fontconfig resolving face names
 * to files and FreeType rendering the glyphs. A request for a font goes through LoadFont, which
 * keeps what it opens in a cache for the whole process. Text is then read one code point at a
 * time, and each code point yields a glyph that is rendered on first use and kept in its font.
 * Measuring and drawing add up the same advances, so they agree on where a line ends. The caches
 * are changed without a lock, so calls must not overlap on different threads.
 */
#include "platform/gdi/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/gdi/font_library.h"

namespace ov::text {

// The default values are a valid empty glyph, which draws nothing and does not move the pen. It is
// what gets stored when there is no face or rendering fails, so the attempt is not repeated.
struct Glyph {
    int left = 0;  // bitmap offset from the pen, in pixels
    int top = 0;   // bitmap top above the baseline
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;  // width * height, 0..255
};

// Handed out as a const pointer that stays valid, since nothing removes a font from the cache.
// Callers do not own it.
struct Font {
    FT_Face face = nullptr;  // null when no font file could be had at all
    int pixelSize = 0;
    int ascent = 0;
    int lineHeight = 0;
    std::unordered_map<uint32_t, Glyph> glyphs;
};

namespace {

// The system font of a dialog-less DC: a bold sans face of a 16-pixel line.
constexpr const char* kDefaultFace = "sans-serif";
constexpr int kDefaultPixelSize = 13;

// Fonts are owned by byFile, while byName only points to them, so several names can share one
// font.
struct FontCache {
    // False where the font libraries cannot be had: text is then measured
    // by the font size alone and not drawn.
    bool libraries = false;
    // Also null when FreeType is present but fails to start; fonts are then made without a face.
    FT_Library library = nullptr;
    // Names (any a template may carry) map onto the few files they resolve
    // to, so that each file is opened once per size.
    std::map<std::tuple<std::string, int, bool>, const Font*> byName;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<Font>> byFile;  // file, face index, pixels
};

// Fonts live as long as the process: text may still be drawn or measured
// from exit handlers, after static destructors.
FontCache& Cache() {
    static FontCache* cache = [] {
        auto* c = new FontCache;
        // Only the first missing library is reported, FreeType before Fontconfig, and only once,
        // because this initialiser runs a single time.
        const SystemLibrary* missing = !FreeType().loaded()     ? &FreeType()
                                       : !Fontconfig().loaded() ? &Fontconfig()
                                                                : nullptr;
        if (missing) {
            std::fprintf(stderr, "oculview: text is not drawn: %s\n", missing->error().c_str());
            return c;
        }
        c->libraries = true;
        if (FT_Init_FreeType(&c->library) != 0) c->library = nullptr;
        // Faces are opened once and kept, so fontconfig is needed only to
        // resolve names; its own caches go at exit.
        if (FcInit()) std::atexit(FcFini);
        return c;
    }();
    return *cache;
}

// Asks fontconfig for the file that stands in for `face`; empty when none.
bool ResolveFace(const char* face, int pixelSize, bool bold, std::string* file, int* index) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Matching expects both substitutions to be done first: the configuration's rules add aliases
    // and fallbacks, then the defaults fill in properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // This returns the closest font rather than an exact one, so an unknown name normally still
    // gets a file.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    // The path belongs to the match, so it has to be copied out before the match is destroyed.
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        *file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

// Looks up by name first, then by the resolved file, and opens a face only when both miss.
// Failures are cached too, under an empty file name, so all unresolved names of one size share a
// font without a face. Weight is not part of the file key because it has already played its part
// in choosing the file.
const Font* LoadFont(const std::string& face, int pixelSize, bool bold) {
    FontCache& cache = Cache();
    // Clamped before the key is built, so sizes 600 and 900 share the entry for 512.
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto nameKey = std::make_tuple(face, pixelSize, bold);
    auto named = cache.byName.find(nameKey);
    if (named != cache.byName.end()) return named->second;

    std::string file;
    int index = 0;
    if (!cache.library || !ResolveFace(face.c_str(), pixelSize, bold, &file, &index)) file.clear();
    const auto fileKey = std::make_tuple(file, index, pixelSize);
    auto opened = cache.byFile.find(fileKey);
    if (opened != cache.byFile.end()) {
        cache.byName.emplace(nameKey, opened->second.get());
        return opened->second.get();
    }

    auto font = std::make_unique<Font>();
    font->pixelSize = pixelSize;
    FT_Face ftFace = nullptr;
    if (!file.empty() && FT_New_Face(cache.library, file.c_str(), index, &ftFace) == 0) {
        if (FT_Set_Pixel_Sizes(ftFace, 0, FT_UInt(pixelSize)) == 0)
            font->face = ftFace;
        else
            FT_Done_Face(ftFace);
    }
    if (font->face) {
        const FT_Size_Metrics& m = font->face->size->metrics;
        // FreeType gives these in 64ths of a pixel, and adding 63 rounds up so that no part of a
        // line is cut off. An ascender of 784 (12.25 pixels) gives 13; the descender is negative
        // below the baseline, so -200 gives 4, and the line is 17 high.
        font->ascent = int((m.ascender + 63) >> 6);
        font->lineHeight = std::max(1, font->ascent + int((-m.descender + 63) >> 6));
    } else {
        // Without the libraries that has been said already.
        static bool warned = !cache.libraries;
        if (!warned) {
            warned = true;
            std::fprintf(stderr, "oculview: no font found for '%s'; text is not drawn\n", face.c_str());
        }
        // Estimates from the size alone: 13 pixels give an ascent of 10 and a line of 13.
        font->ascent = pixelSize * 4 / 5;
        font->lineHeight = pixelSize;
    }
    // Taken before the move below empties the unique_ptr; the font itself stays where it is.
    const Font* result = font.get();
    cache.byFile.emplace(fileKey, std::move(font));
    cache.byName.emplace(nameKey, result);
    return result;
}

// The returned reference survives later insertions, because an unordered_map does not move its
// elements when it grows.
const Glyph& GlyphOf(const Font* constFont, uint32_t codePoint) {
    // Glyphs are rendered once and kept; the cache is part of the font.
    Font* font = const_cast<Font*>(constFont);
    auto it = font->glyphs.find(codePoint);
    if (it != font->glyphs.end()) return it->second;
    Glyph glyph;
    if (font->face) {
        // A face was opened: the libraries are there.
        FT_UInt index = FT_Get_Char_Index(font->face, codePoint);
        // A code point the face lacks has index 0, which renders the face's own missing-character
        // glyph.
        if (FT_Load_Glyph(font->face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0 &&
            FT_Render_Glyph(font->face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            FT_GlyphSlot slot = font->face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            // In 64ths of a pixel, rounded to the nearest: 480 (7.5 pixels) becomes 8.
            glyph.advance = int((slot->advance.x + 32) >> 6);
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer) {
                glyph.width = int(bitmap.width);
                glyph.height = int(bitmap.rows);
                glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
                for (int y = 0; y < glyph.height; ++y) {
                    // Bitmap rows lie pitch bytes apart, which may be more than the width. The
                    // copy drops that padding, so drawing can index by width alone.
                    const uint8_t* src = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
                    std::copy(src, src + glyph.width, glyph.coverage.begin() + ptrdiff_t(y) * glyph.width);
                }
            }
        }
    }
    return font->glyphs.emplace(codePoint, std::move(glyph)).first->second;
}

// Mixes each channel by coverage, with 127 added to round to the nearest: 100 under 200 at
// coverage 64 gives 32027 / 255, which is 125. The result has a zero top byte.
uint32_t Blend(uint32_t under, uint32_t over, unsigned coverage) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned a = (under >> shift) & 0xFF;
        unsigned b = (over >> shift) & 0xFF;
        out |= uint32_t((b * coverage + a * (255 - coverage) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

// Needs *pos to be inside s, and moves it by at least one byte, so loops over a text end. A
// malformed sequence yields 0xFFFD and consumes only its first byte, leaving the rest to be read
// afresh: E2 82 AC gives 0x20AC, while E2 82 at the end of a text gives 0xFFFD twice.
uint32_t NextCodePoint(std::string_view s, size_t* pos) {
    const size_t i = *pos;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    *pos = i + 1;
    if (c < 0x80) return c;
    int length;
    uint32_t cp;
    uint32_t minimum;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        cp = c & 0x1F;
        minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        cp = c & 0x0F;
        minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        cp = c & 0x07;
        minimum = 0x10000;
    } else {
        // A continuation byte with no lead byte, or a byte of F8 and above.
        return 0xFFFD;
    }
    if (i + size_t(length) > s.size()) return 0xFFFD;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Rejects values written in more bytes than they need (C0 80 decodes to 0, below 0x80), those
    // past the Unicode range, and surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    *pos = i + size_t(length);
    return cp;
}

const Font* DefaultFont() { return LoadFont(kDefaultFace, kDefaultPixelSize, true); }

int DefaultFontPixels() { return kDefaultPixelSize; }

const Font* DefaultFontAtPixels(int pixels) { return LoadFont(kDefaultFace, std::max(1, pixels), true); }

// Converts points at 96 to the inch: 9 points are 12 pixels, and 10 are 13.33, rounded to 13.
// Sizes below 1 count as 1, and a null or empty name means the default face.
const Font* FindFont(const char* face, int pointSize, bool bold) {
    int pixels = int(std::lround(std::max(1, pointSize) * 96.0 / 72.0));
    return LoadFont(face && *face ? face : kDefaultFace, pixels, bold);
}

int LineHeight(const Font* font) { return (font ? font : DefaultFont())->lineHeight; }

int Ascent(const Font* font) { return (font ? font : DefaultFont())->ascent; }

// The sum is kept in 64 bits and capped at 2^30, so a very long text cannot overflow the int.
int TextWidth(const Font* font, std::string_view utf8) {
    if (!font) font = DefaultFont();
    long long width = 0;
    for (size_t pos = 0; pos < utf8.size();) width += GlyphOf(font, NextCodePoint(utf8, &pos)).advance;
    return int(std::min<long long>(width, 1 << 30));
}

void DrawTextLine(Pixmap& target, int x, int y, std::string_view utf8, const Font* font, uint32_t rgb, bool opaque,
                  uint32_t bkRgb) {
    RECT all{0, 0, target.width, target.height};
    DrawTextLineClipped(target, all, x, y, utf8, font, rgb, opaque, bkRgb);
}

// Here y is the top of the line, not the baseline, and x is where the pen starts.
void DrawTextLineClipped(Pixmap& target, const RECT& clipRect, int x, int y, std::string_view utf8, const Font* font,
                         uint32_t rgb, bool opaque, uint32_t bkRgb) {
    if (!font) font = DefaultFont();
    if (!target.bits) return;
    // Limits the clip to the target itself; the pixel loops below rely on this and do no bounds
    // check of their own.
    const long left = std::max<long>(0, clipRect.left);
    const long top = std::max<long>(0, clipRect.top);
    const long right = std::min<long>(target.width, clipRect.right);
    const long bottom = std::min<long>(target.height, clipRect.bottom);
    if (left >= right || top >= bottom) return;
    rgb &= 0xFFFFFF;

    // The background goes down before the glyphs, as wide as the advances and as high as the line.
    // The sums are 64-bit so that an x or y near the int limit does not wrap.
    if (opaque) {
        long long cellRight = (long long)x + TextWidth(font, utf8);
        RECT cell{LONG(std::max<long long>(left, x)), LONG(std::max<long>(top, y)),
                  LONG(std::min<long long>(right, cellRight)),
                  LONG(std::min<long long>(bottom, (long long)y + font->lineHeight))};
        if (cell.left < cell.right && cell.top < cell.bottom) FillPixmap(target, cell, bkRgb & 0xFFFFFF);
    }

    const long long baseline = (long long)y + font->ascent;
    long long pen = x;
    // Glyphs left of the clip must still be visited, since their advances place the later ones;
    // those starting past the right edge need not be.
    for (size_t pos = 0; pos < utf8.size() && pen < right;) {
        const Glyph& glyph = GlyphOf(font, NextCodePoint(utf8, &pos));
        const long long gx = pen + glyph.left;
        const long long gy = baseline - glyph.top;
        pen += glyph.advance;
        // A glyph wholly to the right is not tested for, as its column range below comes out
        // empty.
        if (gx + glyph.width <= left || gy + glyph.height <= top || gy >= bottom) continue;
        // The visible part in the glyph's own coordinates: with gx at -3, a width of 10 and a clip
        // from 0 to 5, columns 3 to 7 land on pixels 0 to 4.
        const int x0 = int(std::max<long long>(0, left - gx));
        const int x1 = int(std::min<long long>(glyph.width, right - gx));
        const int y0 = int(std::max<long long>(0, top - gy));
        const int y1 = int(std::min<long long>(glyph.height, bottom - gy));
        for (int gyi = y0; gyi < y1; ++gyi) {
            const uint8_t* row = glyph.coverage.data() + size_t(gyi) * size_t(glyph.width);
            const int py = int(gy + gyi);
            for (int gxi = x0; gxi < x1; ++gxi) {
                const unsigned coverage = row[gxi];
                if (coverage == 0) continue;
                const int px = int(gx + gxi);
                // Full coverage writes the colour itself, so that it stays exact.
                WriteRgb(target, px, py, coverage == 255 ? rgb : Blend(ReadRgb(target, px, py), rgb, coverage));
            }
        }
    }
}

}  // namespace ov::text
