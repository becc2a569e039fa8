/*
 * Keeps every GDI object in one process-wide table keyed by handle and builds the handle calls on
 * it. Creating an object fills an Entry and passes it to Add; the Find functions turn a handle
 * back into an object only if its kind matches, so a wrong or deleted handle yields null. A DC
 * holds its bitmap, brush, font and palette as handles, and a selected bitmap records its DC in
 * return, which SelectObject, DeleteDC and DeleteObject must keep in step. Drawing code reaches
 * pixels through DcPixels or DcPixelsToOverwrite, which notify the target's owner before returning
 * them.
 */
#include "platform/gdi/gdi_objects.h"

#include <cstring>
#include <unordered_map>

#include "platform/gdi/display_mode.h"
#include "platform/faults/faults.h"
#include "platform/gdi/gdi_internal.h"

namespace ov::gdi {
namespace {

// At most one of the pointers is set, the one that matches kind; a font has none and exists as a
// handle only. Erasing the entry frees the object.
struct Entry {
    explicit Entry(Kind k) : kind(k) {}
    Kind kind;
    bool stock = false;
    std::unique_ptr<DcObject> dc;
    std::unique_ptr<BitmapObject> bitmap;
    std::unique_ptr<BrushObject> brush;
    std::unique_ptr<PaletteObject> palette;
};

struct Table {
    std::unordered_map<uintptr_t, Entry> entries;
    // Handles are never reused, so a stale handle stays invalid.
    uintptr_t next = 0x10000;
    // Counts the entries that are not stock; Add and Remove must agree on it, or leak checks go
    // wrong.
    size_t live = 0;
    // Indexed by the GetStockObject number; a slot that TheTable does not fill stays null.
    HGDIOBJ stock[DEFAULT_PALETTE + 1] = {};
    HBITMAP defaultBitmap = nullptr;
};

// Declared early because the two need each other: Add looks up the table, and TheTable calls Add
// to fill it.
Table& TheTable();

// The entry's stock flag must be set before this call, as it decides whether the object counts as
// live. Handles run 0x10000, 0x10010, 0x10020 and so on, so null is never one.
HGDIOBJ Add(Entry entry) {
    Table& table = TheTable();
    uintptr_t handle = table.next;
    table.next += 0x10;
    if (!entry.stock) ++table.live;
    table.entries.emplace(handle, std::move(entry));
    return reinterpret_cast<HGDIOBJ>(handle);
}

// The pointer stays good while other entries come and go, since unordered_map does not move its
// elements; it ends when this entry is removed.
Entry* Find(const void* handle, Kind kind) {
    Table& table = TheTable();
    auto found = table.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.entries.end() || found->second.kind != kind) return nullptr;
    return &found->second;
}

HGDIOBJ AddStockBrush(COLORREF color, bool hollow) {
    Entry entry(Kind::Brush);
    entry.stock = true;
    entry.brush = std::make_unique<BrushObject>(BrushObject{color, hollow});
    return Add(std::move(entry));
}

// The twenty reserved colours of a palette device.
const PALETTEENTRY kDefaultPalette[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

Table& TheTable() {
    static Table* table = nullptr;
    if (table) return *table;
    // The pointer is set before the stock objects are added, so that the TheTable calls inside Add
    // return this table instead of starting another. The table is never deleted and stays usable
    // while the process shuts down.
    table = new Table;
    table->stock[WHITE_BRUSH] = AddStockBrush(RGB(255, 255, 255), false);
    table->stock[LTGRAY_BRUSH] = AddStockBrush(RGB(192, 192, 192), false);
    table->stock[GRAY_BRUSH] = AddStockBrush(RGB(128, 128, 128), false);
    table->stock[DKGRAY_BRUSH] = AddStockBrush(RGB(64, 64, 64), false);
    table->stock[BLACK_BRUSH] = AddStockBrush(RGB(0, 0, 0), false);
    // Hollow: FillRect reports success with it but paints nothing, and BrushColor returns false.
    table->stock[NULL_BRUSH] = AddStockBrush(0, true);

    Entry font(Kind::Font);
    font.stock = true;
    table->stock[SYSTEM_FONT] = Add(std::move(font));

    Entry palette(Kind::Palette);
    palette.stock = true;
    palette.palette = std::make_unique<PaletteObject>();
    palette.palette->entries.assign(kDefaultPalette, kDefaultPalette + 20);
    table->stock[DEFAULT_PALETTE] = Add(std::move(palette));

    Entry bitmap(Kind::Bitmap);
    bitmap.stock = true;
    bitmap.bitmap = std::make_unique<BitmapObject>();
    bitmap.bitmap->pixels = CreatePixmap(1, 1, 1);
    table->defaultBitmap = static_cast<HBITMAP>(Add(std::move(bitmap)));
    return *table;
}

// Copies what describes the pixels and leaves out the pixels themselves, so the result is for
// creating another pixmap, not for drawing.
Pixmap FormatOf(const Pixmap& pixels) {
    Pixmap format;
    format.width = pixels.width;
    format.height = pixels.height;
    format.bpp = pixels.bpp;
    std::memcpy(format.masks, pixels.masks, sizeof format.masks);
    format.palette = pixels.palette;
    return format;
}

Pixmap* (*g_windowPixels)(HWND) = nullptr;

HDC AddDc(DcKind kind, Pixmap* target, HWND window) {
    Entry entry(Kind::Dc);
    entry.dc = std::make_unique<DcObject>();
    entry.dc->kind = kind;
    entry.dc->target = target;
    entry.dc->window = window;
    entry.dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    entry.dc->palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    entry.dc->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // The other kinds draw through target and keep no bitmap. This one is shared by all memory DCs
    // that have nothing else selected.
    if (kind == DcKind::Memory) entry.dc->bitmap = DefaultBitmap();
    return static_cast<HDC>(Add(std::move(entry)));
}

// Does not look at whether the object is in use; callers settle selections first. Pointers got
// from the Find functions for this handle dangle afterwards.
void Remove(uintptr_t handle) {
    Table& table = TheTable();
    auto found = table.entries.find(handle);
    if (found == table.entries.end()) return;
    if (!found->second.stock) --table.live;
    table.entries.erase(found);
}

}  // namespace

DcObject* FindDc(HDC dc) {
    Entry* e = Find(dc, Kind::Dc);
    return e ? e->dc.get() : nullptr;
}

BitmapObject* FindBitmap(HBITMAP bitmap) {
    Entry* e = Find(bitmap, Kind::Bitmap);
    return e ? e->bitmap.get() : nullptr;
}

BrushObject* FindBrush(HBRUSH brush) {
    Entry* e = Find(brush, Kind::Brush);
    return e ? e->brush.get() : nullptr;
}

PaletteObject* FindPalette(HPALETTE palette) {
    Entry* e = Find(palette, Kind::Palette);
    return e ? e->palette.get() : nullptr;
}

HBITMAP DefaultBitmap() { return TheTable().defaultBitmap; }

Pixmap ScreenFormat() {
    Pixmap format;
    format.width = format.height = 1;
    // Only a set mode of 16 bits gives RGB565. With no mode set, or with one of another depth such
    // as 8, the format is 32-bit.
    bool rgb565 = DisplayModeIsSet() && DisplayMode().bpp == 16;
    format.bpp = rgb565 ? 16 : 32;
    const uint32_t* masks = rgb565 ? kRgb565Masks : kXrgb8888Masks;
    std::memcpy(format.masks, masks, sizeof format.masks);
    return format;
}

Pixmap CompatibleFormat(HDC dc) {
    DcObject* object = dc ? FindDc(dc) : nullptr;
    if (!object || object->kind == DcKind::Screen) return ScreenFormat();
    if (object->kind == DcKind::Memory) {
        // The default bitmap counts here, though DcPixels hides it. A new memory DC therefore
        // reports a 1-bit format, and CreateCompatibleBitmap on it makes a monochrome bitmap; pass
        // a screen DC to get the screen's format.
        BitmapObject* bitmap = FindBitmap(object->bitmap);
        if (bitmap && bitmap->pixels) return FormatOf(*bitmap->pixels);
        return ScreenFormat();
    }
    return object->target ? FormatOf(*object->target) : ScreenFormat();
}

void SetWindowPixelsProvider(Pixmap* (*provider)(HWND window)) { g_windowPixels = provider; }

HDC CreateTargetDC(Pixmap* target, PixelsUse beforeUse) {
    if (!target) return nullptr;
    HDC dc = AddDc(DcKind::Target, target, nullptr);
    if (DcObject* object = FindDc(dc)) object->beforeUse = std::move(beforeUse);
    return dc;
}

namespace {

Pixmap* TakePixels(DcObject* object) {
    // Counted even when null is returned below.
    ++object->pixelsTaken;
    if (object->kind != DcKind::Memory) return object->target;
    // The stock bitmap is shared, so its pixels are not handed out; a memory DC can be drawn into
    // only after a bitmap is selected.
    if (object->bitmap == DefaultBitmap()) return nullptr;
    BitmapObject* bitmap = FindBitmap(object->bitmap);
    return bitmap ? bitmap->pixels.get() : nullptr;
}

}  // namespace

Pixmap* DcPixels(HDC dc) {
    DcObject* object = FindDc(dc);
    if (!object) return nullptr;
    // Null tells the owner that the use may be a read or a partial write, so it cannot discard
    // what the pixels held.
    if (object->beforeUse) object->beforeUse(nullptr);
    return TakePixels(object);
}

Pixmap* DcPixelsToOverwrite(HDC dc, const RECT& rect) {
    DcObject* object = FindDc(dc);
    if (!object) return nullptr;
    // Taken before the callback, the reverse of DcPixels, because the bounds check needs the
    // pixmap's size.
    Pixmap* pixels = TakePixels(object);
    if (object->beforeUse) {
        // Empty rectangles and ones that stick out do not count. On a 640 by 480 target {0, 0,
        // 640, 480} is passed on, while a right edge of 641 makes the owner hear null, as for any
        // other use.
        const bool inside = pixels && rect.left >= 0 && rect.top >= 0 && rect.left < rect.right &&
                            rect.top < rect.bottom && rect.right <= pixels->width && rect.bottom <= pixels->height;
        object->beforeUse(inside ? &rect : nullptr);
    }
    return pixels;
}

int DcPixelsTaken(HDC dc) {
    DcObject* object = FindDc(dc);
    return object ? object->pixelsTaken : 0;
}

bool DcTextAttributes(HDC dc, TextAttributes* attributes) {
    DcObject* object = FindDc(dc);
    if (!object || !attributes) return false;
    attributes->textColor = object->textColor;
    attributes->bkColor = object->bkColor;
    attributes->bkMode = object->bkMode;
    return true;
}

HBITMAP CreateBitmapObject(std::unique_ptr<Pixmap> pixels, bool dibSection) {
    if (!pixels) return nullptr;
    Entry entry(Kind::Bitmap);
    entry.bitmap = std::make_unique<BitmapObject>();
    entry.bitmap->pixels = std::move(pixels);
    entry.bitmap->dibSection = dibSection;
    return static_cast<HBITMAP>(Add(std::move(entry)));
}

Pixmap* BitmapPixels(HBITMAP bitmap) {
    BitmapObject* object = FindBitmap(bitmap);
    return object ? object->pixels.get() : nullptr;
}

bool BrushColor(HBRUSH brush, COLORREF* color) {
    BrushObject* object = FindBrush(brush);
    // A hollow brush has no colour to give, so *color is left as it was.
    if (!object || object->hollow) return false;
    if (color) *color = object->color;
    return true;
}

size_t LiveObjectCount() { return TheTable().live; }

}  // namespace ov::gdi

using namespace ov::gdi;

extern "C" {

HDC GetDC(HWND window) {
    // A screen DC has no target, so DcPixels gives null for it: StretchBlt fails and GetPixel
    // returns CLR_INVALID. It serves as a source of the screen's format.
    if (!window) return AddDc(DcKind::Screen, nullptr, nullptr);
    ov::Pixmap* pixels = g_windowPixels ? g_windowPixels(window) : nullptr;
    if (!pixels) return nullptr;
    return AddDc(DcKind::Window, pixels, window);
}

int ReleaseDC(HWND window, HDC dc) {
    DcObject* object = FindDc(dc);
    if (!object || (object->kind != DcKind::Screen && object->kind != DcKind::Window)) return 0;
    // A null window is accepted for a window's DC; a different window is not.
    if (object->kind == DcKind::Window && window && object->window != window) return 0;
    Remove(reinterpret_cast<uintptr_t>(dc));
    return 1;
}

HDC CreateCompatibleDC(HDC dc) {
    if (dc && !FindDc(dc)) return nullptr;
    // When this named fault fires, callers see the same null as for a bad handle.
    if (ov::FaultFires("CreateCompatibleDC")) return nullptr;
    return AddDc(DcKind::Memory, nullptr, nullptr);
}

BOOL DeleteDC(HDC dc) {
    DcObject* object = FindDc(dc);
    if (!object) return FALSE;
    // The selected bitmap outlives the DC; it is only released from it.
    if (object->kind == DcKind::Memory) {
        BitmapObject* bitmap = FindBitmap(object->bitmap);
        // Without this the bitmap would still look selected, and neither DeleteObject nor another
        // DC would accept it.
        if (bitmap && bitmap->selectedInto == dc) bitmap->selectedInto = nullptr;
    }
    Remove(reinterpret_cast<uintptr_t>(dc));
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DcObject* target = FindDc(dc);
    if (!target || !object) return nullptr;
    // The handle's kind picks the branch. Each returns the handle it replaced, so that the caller
    // can select it again later.
    if (BitmapObject* bitmap = FindBitmap(static_cast<HBITMAP>(object))) {
        if (target->kind != DcKind::Memory) return nullptr;
        HBITMAP handle = static_cast<HBITMAP>(object);
        HBITMAP previous = target->bitmap;
        // Must come before the selectedInto check, which would refuse a bitmap already in this
        // very DC.
        if (handle == previous) return previous;
        // A bitmap can be selected into one DC at a time.
        if (handle != DefaultBitmap() && bitmap->selectedInto) return nullptr;
        if (BitmapObject* old = FindBitmap(previous))
            if (old->selectedInto == dc) old->selectedInto = nullptr;
        // The default bitmap is never marked, as many DCs hold it at once.
        if (handle != DefaultBitmap()) bitmap->selectedInto = dc;
        target->bitmap = handle;
        return previous;
    }
    // Brushes and fonts carry no mark, so several DCs may share one.
    if (FindBrush(static_cast<HBRUSH>(object))) {
        HGDIOBJ previous = target->brush;
        target->brush = static_cast<HBRUSH>(object);
        return previous;
    }
    if (Find(object, Kind::Font)) {
        HGDIOBJ previous = target->font;
        target->font = static_cast<HFONT>(object);
        return previous;
    }
    return nullptr;  // palettes go through SelectPalette
}

BOOL DeleteObject(HGDIOBJ object) {
    auto handle = reinterpret_cast<uintptr_t>(object);
    Table& table = TheTable();
    auto found = table.entries.find(handle);
    if (found == table.entries.end()) return FALSE;
    Entry& entry = found->second;
    if (entry.kind == Kind::Dc) return FALSE;
    // Reports success but keeps the object, so code that deletes whatever it was given does no
    // harm to stock handles.
    if (entry.stock) return TRUE;
    // The caller has to select another bitmap into the DC, or delete the DC, before this one can
    // go.
    if (entry.kind == Kind::Bitmap && entry.bitmap->selectedInto) return FALSE;
    // A deleted brush or palette leaves the DCs that held it with the stock one.
    if (entry.kind == Kind::Brush || entry.kind == Kind::Palette) {
        // Brushes and palettes do not know which DCs hold them, so the whole table is searched. A
        // handle left behind would find nothing, and FillFromDib, for one, fails without a
        // palette.
        for (auto& other : table.entries) {
            if (other.second.kind != Kind::Dc) continue;
            DcObject& dcObject = *other.second.dc;
            if (dcObject.brush == object) dcObject.brush = static_cast<HBRUSH>(table.stock[WHITE_BRUSH]);
            if (dcObject.palette == object) dcObject.palette = static_cast<HPALETTE>(table.stock[DEFAULT_PALETTE]);
        }
    }
    Remove(handle);
    return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    if (BitmapObject* bitmap = FindBitmap(static_cast<HBITMAP>(object))) {
        // A null buffer asks for the size needed, here and for palettes below.
        if (!buffer) return int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP)) || !bitmap->pixels) return 0;
        const ov::Pixmap& pixels = *bitmap->pixels;
        // For a device-dependent row of 3 pixels at 24 bits, bmWidthBytes is (72 + 15) / 16 * 2 =
        // 10, whatever the stride of the pixmap behind it.
        BITMAP info{};
        info.bmType = 0;
        info.bmWidth = pixels.width;
        info.bmHeight = pixels.height;
        // Device-dependent rows are word-aligned, DIB section rows dword-aligned.
        info.bmWidthBytes =
            bitmap->dibSection ? LONG(pixels.stride) : LONG((int64_t(pixels.width) * pixels.bpp + 15) / 16 * 2);
        info.bmPlanes = 1;
        info.bmBitsPixel = WORD(pixels.bpp);
        info.bmBits = bitmap->dibSection ? pixels.bits : nullptr;
        std::memcpy(buffer, &info, sizeof info);
        return int(sizeof info);
    }
    if (PaletteObject* palette = FindPalette(static_cast<HPALETTE>(object))) {
        if (!buffer) return int(sizeof(WORD));
        if (size < int(sizeof(WORD))) return 0;
        WORD count = WORD(palette->entries.size());
        std::memcpy(buffer, &count, sizeof count);
        return int(sizeof count);
    }
    return 0;
}

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index > DEFAULT_PALETTE) return nullptr;
    return TheTable().stock[index];
}

HBRUSH CreateSolidBrush(COLORREF color) {
    Entry entry(Kind::Brush);
    // Drops the top byte, which is no part of the colour: 0x020000FF is stored as 0x0000FF, plain
    // red.
    entry.brush = std::make_unique<BrushObject>(BrushObject{color & 0xFFFFFF, false});
    return static_cast<HBRUSH>(Add(std::move(entry)));
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0 || palette->palVersion != 0x300) return nullptr;
    Entry entry(Kind::Palette);
    entry.palette = std::make_unique<PaletteObject>();
    // The entries are copied, so the caller may free its LOGPALETTE at once.
    entry.palette->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(Add(std::move(entry)));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    DcObject* target = FindDc(dc);
    if (!target || !FindPalette(palette)) return nullptr;
    HPALETTE previous = target->palette;
    target->palette = palette;
    return previous;
}

// A true-colour screen has no hardware palette to map entries into.
UINT RealizePalette(HDC dc) { return FindDc(dc) ? 0 : UINT(-1); }

COLORREF SetBkColor(HDC dc, COLORREF color) {
    DcObject* target = FindDc(dc);
    // Colours are stored below with 24 bits, so CLR_INVALID cannot be mistaken for one set
    // earlier.
    if (!target) return CLR_INVALID;
    COLORREF previous = target->bkColor;
    target->bkColor = color & 0xFFFFFF;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    DcObject* target = FindDc(dc);
    if (!target) return CLR_INVALID;
    COLORREF previous = target->textColor;
    target->textColor = color & 0xFFFFFF;
    return previous;
}

int SetBkMode(HDC dc, int mode) {
    DcObject* target = FindDc(dc);
    // Both modes are nonzero, so 0 can stand for failure; the DC then keeps its mode.
    if (!target || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int previous = target->bkMode;
    target->bkMode = mode;
    return previous;
}

}  // extern "C"
