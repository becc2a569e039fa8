/*
 * Turns a packed DIB, which is a header followed directly by its colour table and pixels, into a
 * GDI bitmap made for the screen. DibToBitmap builds a palette from the table, selects it into the
 * screen DC for the conversion, and finds the pixels by adding up header and table sizes. The
 * 12-byte core header and the 40-byte info header differ in field offsets and table entry size,
 * and only the 40-byte one yields a palette.
 */
#include <string.h>

#include "loading/dib_palette.h"
#include "loading/picture.h"

#define CORE_HEADER_SIZE 12
#define INFO_HEADER_SIZE 40

// Packed DIBs carry no alignment promise, so fields are read byte-wise.
static DWORD ReadDword(const void* dib, size_t offset) {
    DWORD value;
    memcpy(&value, (const BYTE*)dib + offset, sizeof value);
    return value;
}

static WORD ReadWord(const void* dib, size_t offset) {
    WORD value;
    memcpy(&value, (const BYTE*)dib + offset, sizeof value);
    return value;
}

static DWORD HeaderSize(const void* dib) { return ReadDword(dib, 0); }

static WORD BitCount(const void* dib) {
    return HeaderSize(dib) == CORE_HEADER_SIZE ? ReadWord(dib, 10) : ReadWord(dib, 14);
}

DWORD DibColorCount(const void* dib) {
    if (HeaderSize(dib) != CORE_HEADER_SIZE) {
        // A non-zero count in the header wins over the depth; zero means a full table, such as 16
        // entries at 4 bits.
        DWORD used = ReadDword(dib, 32);
        if (used != 0) return used;
    }
    switch (BitCount(dib)) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

DWORD DibPaletteBytes(const void* dib) { return DibColorCount(dib) * (HeaderSize(dib) == CORE_HEADER_SIZE ? 3 : 4); }

// The entries follow the fixed fields directly, so the size is counted from palPalEntry. Zeroed
// memory leaves each peFlags at 0.
static LOGPALETTE* AllocPalette(DWORD entries) {
    LOGPALETTE* palette = (LOGPALETTE*)LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT,
                                                  offsetof(LOGPALETTE, palPalEntry) + entries * sizeof(PALETTEENTRY));
    if (palette == NULL) return NULL;
    palette->palVersion = 0x300;
    palette->palNumEntries = (WORD)entries;
    return palette;
}

LOGPALETTE* BuildDibPalette(const void* dib) {
    if (dib == NULL || HeaderSize(dib) != INFO_HEADER_SIZE) return NULL;

    DWORD count = DibColorCount(dib);
    LOGPALETTE* palette;
    if (count > 0) {
        palette = AllocPalette(count);
        if (palette == NULL) return NULL;
        const RGBQUAD* table = (const RGBQUAD*)((const BYTE*)dib + INFO_HEADER_SIZE);
        for (DWORD i = 0; i < count; i++) {
            palette->palPalEntry[i].peRed = table[i].rgbRed;
            palette->palPalEntry[i].peGreen = table[i].rgbGreen;
            palette->palPalEntry[i].peBlue = table[i].rgbBlue;
        }
    } else if (BitCount(dib) == 24) {
        // A 3-3-2 cube, so that a palette display shows true colour sensibly.
        palette = AllocPalette(256);
        if (palette == NULL) return NULL;
        for (DWORD i = 0; i < 256; i++) {
            // The low three bits of the index give red, the next three green and the top two blue:
            // index 203 becomes red 96, green 32, blue 192.
            palette->palPalEntry[i].peRed = (BYTE)((i % 8) * 32);
            palette->palPalEntry[i].peGreen = (BYTE)(((i / 8) % 8) * 32);
            palette->palPalEntry[i].peBlue = (BYTE)((i / 64) * 64);
        }
    } else {
        return NULL;
    }
    return palette;
}

HPALETTE CreateDibPalette(const void* dib) {
    LOGPALETTE* palette = BuildDibPalette(dib);
    if (palette == NULL) return NULL;
    HPALETTE result = CreatePalette(palette);
    // CreatePalette copies the entries, so the block can go at once, even if the call failed.
    LocalFree(palette);
    return result;
}

HBITMAP DibToBitmap(const void* dib) {
    if (dib == NULL) return NULL;

    HPALETTE palette = CreateDibPalette(dib);
    HDC screen = GetDC(NULL);
    HPALETTE previous = NULL;
    if (palette != NULL) {
        // Selected and realized before CreateDIBitmap, which matches colours against the DC's
        // palette on a palette display.
        previous = SelectPalette(screen, palette, FALSE);
        RealizePalette(screen);
    }

    // For an 8-bit info header with no count given, the pixels start at 40 + 256 * 4 = 1064; with
    // a core header at 12 + 256 * 3 = 780.
    const BYTE* bits = (const BYTE*)dib + HeaderSize(dib) + DibPaletteBytes(dib);
    HBITMAP bitmap =
        CreateDIBitmap(screen, (const BITMAPINFOHEADER*)dib, CBM_INIT, bits, (const BITMAPINFO*)dib, DIB_RGB_COLORS);

    if (palette != NULL) {
        // The old palette goes back first, since a palette still selected into a DC must not be
        // deleted.
        SelectPalette(screen, previous, FALSE);
        DeleteObject(palette);
    }
    ReleaseDC(NULL, screen);
    return bitmap;
}
