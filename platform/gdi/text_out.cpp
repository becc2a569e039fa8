// TextOutA and GetTextExtentPoint32A in the DC's default font.
#include <climits>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixel_origin.h"
#include "platform/gdi/text.h"
#include "platform/win32.h"

namespace {

// COLORREF keeps red in its lowest byte, while the drawing code takes red in the third byte, so
// the two ends change places: RGB(255, 128, 0) is 0x000080FF and comes out as 0x00FF8000.
uint32_t ToRgb(COLORREF color) {
    return (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
}

}  // namespace

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    ov::gdi::TextAttributes attributes{};
    // The DC is checked before the text, so a DC without attributes fails even an empty draw that
    // would otherwise succeed.
    if (!ov::gdi::DcTextAttributes(dc, &attributes)) return FALSE;
    if (length < 0 || (length > 0 && !text)) return FALSE;
    ov::Pixmap* pixels = ov::gdi::DcPixels(dc);
    // A memory DC without a bitmap draws into nothing, successfully.
    if (!pixels || length == 0) return TRUE;
    ov::text::DrawTextLine(*pixels, x, y, std::string_view(text, size_t(length)), ov::text::DefaultFont(),
                           ToRgb(attributes.textColor), attributes.bkMode != TRANSPARENT, ToRgb(attributes.bkColor));
    ov::origin::NoteText(*pixels, x, y, std::string_view(text, size_t(length)), ToRgb(attributes.textColor),
                         attributes.bkMode != TRANSPARENT, ToRgb(attributes.bkColor));
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
    ov::gdi::TextAttributes attributes{};
    if (!size || !ov::gdi::DcTextAttributes(dc, &attributes)) return FALSE;
    if (length < 0 || (length > 0 && !text)) return FALSE;
    const ov::text::Font* font = ov::text::DefaultFont();
    // With no characters the width is 0 and text is not looked at, as it may then be null; the
    // height is still a full line.
    size->cx = length > 0 ? ov::text::TextWidth(font, std::string_view(text, size_t(length))) : 0;
    size->cy = ov::text::LineHeight(font);
    return TRUE;
}
