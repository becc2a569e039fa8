/*
 * Draws one window into a pixmap in the classic grey dialog style. DrawWindow moves desktop
 * coordinates into the target; then it either frames and copies an application window's backing
 * store, or draws a layer window's frame and its controls one by one. The drawing rests on small
 * rectangle helpers in which right and bottom are exclusive and an empty or inverted rectangle
 * fills nothing. Later fills cover earlier ones, so backgrounds must come before edges, and edges
 * before text.
 */
#include "platform/user/window_paint.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/text.h"

namespace ov::user {
namespace {

// The classic three-dimensional palette of dialogs.
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kHighlight = 0xFFFFFF;
constexpr uint32_t kLight = 0xDFDFDF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x000000;
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kActiveCaption = 0x000080;
constexpr uint32_t kInactiveCaption = 0x808080;
constexpr uint32_t kCaptionText = 0xFFFFFF;
constexpr uint32_t kInactiveCaptionText = 0xC0C0C0;

const text::Font* DialogFont() { return text::FindFont("MS Sans Serif", 8); }
const text::Font* CaptionFont() { return text::FindFont("MS Sans Serif", 8, true); }

RECT Offset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Too small a rectangle comes out inverted, not clamped: (0, 0, 4, 4) inset by 3 is (3, 3, 1, 1),
// which Empty reports as empty.
RECT Inset(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// Rectangles that do not meet give an inverted result, so test it with Empty before taking a width
// or height from it.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

void Fill(Pixmap& target, const RECT& r, uint32_t rgb) {
    if (!Empty(r)) FillPixmap(target, r, rgb);
}

// A one-pixel edge: top and left in one colour, bottom and right in another.
void Edge(Pixmap& target, const RECT& r, uint32_t topLeft, uint32_t bottomRight) {
    if (Empty(r)) return;
    Fill(target, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
    Fill(target, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
    // Drawn after top and left, so the bottom-left and top-right corner pixels take the second
    // colour.
    Fill(target, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    Fill(target, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// The face goes first, then two nested edges. Pressing swaps their light and dark sides, which
// makes the button look sunk.
void RaisedButton(Pixmap& target, const RECT& r, bool pressed) {
    Fill(target, r, kFace);
    if (pressed) {
        Edge(target, r, kDark, kHighlight);
        Edge(target, Inset(r, 1), kShadow, kLight);
    } else {
        Edge(target, r, kHighlight, kDark);
        Edge(target, Inset(r, 1), kLight, kShadow);
    }
}

// The dots are counted from the rectangle's own corner, so a border from x = 10 to 15 has them at
// 10, 12 and 14 wherever the button lies on the desktop.
void FocusRect(Pixmap& target, const RECT& r) {
    if (Empty(r)) return;
    // Dotted: every other pixel along the border.
    for (LONG x = r.left; x < r.right; x += 2) {
        Fill(target, RECT{x, r.top, x + 1, r.top + 1}, kText);
        Fill(target, RECT{x, r.bottom - 1, x + 1, r.bottom}, kText);
    }
    for (LONG y = r.top; y < r.bottom; y += 2) {
        Fill(target, RECT{r.left, y, r.left + 1, y + 1}, kText);
        Fill(target, RECT{r.right - 1, y, r.right, y + 1}, kText);
    }
}

// Copies `src` one to one with its top-left at (x, y), inside `clip` only.
void Blit(const Pixmap& src, Pixmap& target, int x, int y, const RECT& clip) {
    RECT visible = Intersect(RECT{x, y, x + src.width, y + src.height}, clip);
    // The clip may reach past the target, so the target's own bounds are applied as well.
    visible = Intersect(visible, RECT{0, 0, target.width, target.height});
    if (Empty(visible)) return;
    const int w = visible.right - visible.left;
    const int h = visible.bottom - visible.top;
    // What is cut off at the left and top is skipped in the source too: with x = -5 and a visible
    // part starting at 0, copying starts at source column 5. Equal sizes on both sides keep the
    // scale at one to one.
    StretchPixmap(src, visible.left - x, visible.top - y, w, h, target, visible.left, visible.top, w, h);
}

// Greedy word wrap; explicit line breaks ("\n", "\r\n") always break.
std::vector<std::string> WrapLines(const text::Font* font, const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // With `<=`, an empty text, or one that ends in a line break, still yields an empty last line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        std::string line;
        size_t pos = 0;
        bool any = false;
        while (pos < paragraph.size()) {
            size_t wordEnd = paragraph.find(' ', pos);
            if (wordEnd == std::string::npos) wordEnd = paragraph.size();
            // Two blanks in a row give an empty word between them. Inside a line both blanks are
            // thus kept, while blanks at the start of a line disappear.
            std::string word = paragraph.substr(pos, wordEnd - pos);
            std::string candidate = line.empty() ? word : line + " " + word;
            // The first word of a line is taken whatever its width. A word that is too long is not
            // split, unlike in WrapText, and is cut by the clipping when drawn.
            if (!line.empty() && text::TextWidth(font, candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            any = true;
            pos = wordEnd + 1;
        }
        if (any || paragraph.empty()) lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

void DrawStaticText(Pixmap& target, const RECT& r, const ControlView& control, const text::Font* font) {
    const int lineHeight = text::LineHeight(font);
    // SS_CENTER and SS_RIGHT are values of one field in the low five bits, not separate flags, so
    // the field is masked out and compared whole. Other values are drawn from the left.
    const DWORD align = control.style & 0x1F;
    // The layer wrapped the text when it laid the control out; a view made
    // elsewhere may leave that to the renderer.
    const std::vector<std::string> lines =
        control.lines.empty() ? WrapLines(font, control.text, r.right - r.left) : control.lines;
    int y = r.top;
    for (const std::string& line : lines) {
        // Stops at the first line that would start below the rectangle; one that starts inside and
        // runs over is clipped.
        if (y >= r.bottom) break;
        int width = text::TextWidth(font, line);
        int x = r.left;
        // A centred line wider than the rectangle starts to its left: 60 pixels in 40 give an
        // offset of -10, and clipping then cuts both ends alike.
        if (align == SS_CENTER)
            x = r.left + (r.right - r.left - width) / 2;
        else if (align == SS_RIGHT)
            x = r.right - width;
        text::DrawTextLineClipped(target, r, x, y, line, font, kText, false, 0);
        y += lineHeight;
    }
}

void DrawButton(Pixmap& target, const RECT& r, const ControlView& control, const text::Font* font) {
    RECT body = r;
    if (control.kind == ControlKind::DefPushButton) {
        // The default button wears an extra dark frame.
        Edge(target, body, kDark, kDark);
        // The extra frame is taken from the button's own area, so a default button keeps its outer
        // size and its face shrinks by a pixel on each side.
        body = Inset(body, 1);
    }
    RaisedButton(target, body, control.pressed);
    int width = text::TextWidth(font, control.text);
    // A pressed button's label moves one pixel right and down. With a body 75 wide starting at 10
    // and a text of 31, x is 10 + 22 = 32, or 33 when pressed.
    int shift = control.pressed ? 1 : 0;
    int x = body.left + (body.right - body.left - width) / 2 + shift;
    int y = body.top + (body.bottom - body.top - text::LineHeight(font)) / 2 + shift;
    // Clipped inside the two edges of the raised box, so a long label cannot paint over them.
    text::DrawTextLineClipped(target, Inset(body, 2), x, y, control.text, font, kText, false, 0);
    // The edges take up two pixels, so an inset of 3 leaves one pixel of face between them and the
    // dots. Drawn last, over the label.
    if (control.focused) FocusRect(target, Inset(body, 3));
}

void DrawBitmap(Pixmap& target, const RECT& r, const ControlView& control) {
    RECT inner = r;
    // The sunken edge is drawn even when there is no bitmap, and the image is then confined to the
    // area inside it.
    if (control.style & SS_SUNKEN) {
        Edge(target, r, kShadow, kHighlight);
        inner = Inset(r, 1);
    }
    if (!control.bitmap) return;
    int x = inner.left;
    int y = inner.top;
    // An image larger than the control gets a negative offset here, so its middle part shows.
    // Without this style it is the top-left part.
    if (control.style & SS_CENTERIMAGE) {
        x += (inner.right - inner.left - control.bitmap->width) / 2;
        y += (inner.bottom - inner.top - control.bitmap->height) / 2;
    }
    Blit(*control.bitmap, target, x, y, inner);
}

void DrawCloseBox(Pixmap& target, const RECT& box) {
    RaisedButton(target, box, false);
    // A diagonal cross two pixels thick, centred in the box.
    const int size = std::min(box.right - box.left, box.bottom - box.top) - 7;
    // A box under nine pixels on its shorter side stays a plain raised square without a cross.
    if (size < 2) return;
    const int x0 = box.left + (box.right - box.left - size) / 2;
    const int y0 = box.top + (box.bottom - box.top - size) / 2;
    // Row i fills columns i and i + 1 for one stroke and size - 2 - i and size - 1 - i for the
    // other. At size 7, row 0 fills 0, 1 and 5, 6, and row 3 fills 3, 4 and 2, 3, where the
    // strokes cross.
    for (int i = 0; i < size; ++i) {
        Fill(target, RECT{x0 + i, y0 + i, x0 + i + 2, y0 + i + 1}, kText);
        Fill(target, RECT{x0 + size - 2 - i, y0 + i, x0 + size - i, y0 + i + 1}, kText);
    }
}

// Frame and caption bar; returns the caption's rectangle.
RECT DrawFrame(Pixmap& target, const WindowView& window, const RECT& outer, const RECT& closeBox,
               const text::Font* font) {
    // Fills the whole window, client area included, so this must run before any content is drawn.
    Fill(target, outer, kFace);
    Edge(target, outer, kLight, kDark);
    Edge(target, Inset(outer, 1), kHighlight, kShadow);
    const int f = kFrameWidth;
    // The bar is one pixel lower than kCaptionHeight. In a window at the origin it covers rows 3
    // to 21, and row 22 keeps the face colour as a line below it.
    const RECT caption{outer.left + f, outer.top + f, outer.right - f, outer.top + f + kCaptionHeight - 1};
    Fill(target, caption, window.active ? kActiveCaption : kInactiveCaption);
    LONG textRight = caption.right - 2;
    if (!Empty(closeBox)) {
        DrawCloseBox(target, closeBox);
        // The title ends two pixels before the close box, so a long one is cut there and not drawn
        // across it.
        textRight = closeBox.left - 2;
    }
    const RECT captionText{caption.left + 2, caption.top, textRight, caption.bottom};
    text::DrawTextLineClipped(target, captionText, caption.left + 3,
                              caption.top + (caption.bottom - caption.top - text::LineHeight(font)) / 2, window.caption,
                              font, window.active ? kCaptionText : kInactiveCaptionText, false, 0);
    return caption;
}

}  // namespace

void DrawWindow(Pixmap& target, const WindowView& window, int originX, int originY) {
    // A window at (100, 50) drawn with its origin at (0, 0) is shifted by (-100, -50); the same
    // shift serves frame, close box, client area and controls.
    const int dx = originX - window.rect.left;
    const int dy = originY - window.rect.top;
    const RECT outer = Offset(window.rect, dx, dy);
    const RECT client = Offset(RECT{window.clientOrigin.x, window.clientOrigin.y, window.rect.right - kFrameWidth,
                                    window.rect.bottom - kFrameWidth},
                               dx, dy);
    if (!window.layerDrawn) {
        // An application window: what its paint drew, and a frame only when
        // its client area lies inside one (a popup has none).
        const bool framed = window.clientOrigin.x != window.rect.left || window.clientOrigin.y != window.rect.top;
        if (framed) DrawFrame(target, window, outer, Offset(window.closeBox, dx, dy), CaptionFont());
        // The frame has already filled the whole rectangle, so the client pixels have to follow
        // it. Without a backing store a framed window shows its bare face, and a frameless one
        // leaves the target as it was.
        if (window.client)
            Blit(*window.client, target, window.clientOrigin.x + dx, window.clientOrigin.y + dy,
                 framed ? Intersect(client, outer) : outer);
        return;
    }
    // A view without a font of its own gets the default dialog face for its controls; the caption
    // uses the bold one in either case.
    const text::Font* font = window.font ? window.font : DialogFont();
    DrawFrame(target, window, outer, Offset(window.closeBox, dx, dy), CaptionFont());
    const RECT clientArea = Intersect(client, Inset(outer, kFrameWidth));
    // Controls are drawn in list order, so where two overlap the later one lies on top.
    for (const ControlView& control : window.controls) {
        const RECT r = Offset(control.rect, window.clientOrigin.x + dx, window.clientOrigin.y + dy);
        // Control rectangles are relative to the client area, hence the shift by its origin above.
        // One that lies wholly outside the client area is skipped.
        if (Empty(Intersect(r, clientArea))) continue;
        switch (control.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            DrawButton(target, r, control, font);
            break;
        case ControlKind::Text: {
            // Substituted faces run wider than the ones the templates were
            // laid out for, so a text may wrap past its rectangle: its lines
            // go on below it rather than being lost.
            const RECT room{r.left, r.top, r.right, std::max(r.bottom, clientArea.bottom)};
            // The taller rectangle is still cut to the client area, so lines that run on below the
            // control cannot reach the frame.
            DrawStaticText(target, Intersect(room, clientArea), control, font);
            break;
        }
        case ControlKind::Bitmap:
            DrawBitmap(target, r, control);
            break;
        }
    }
}

}  // namespace ov::user
