// Device-dependent bitmaps: CreateCompatibleBitmap and CreateDIBitmap.
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gdi/dib_format.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_format.h"
#include "platform/gdi/pixel_heap.h"
#include "platform/gdi/pixel_origin.h"
#include "platform/kernel/worker_pool.h"

using namespace ov::gdi;

namespace {

// The format record supplies depth, masks and palette but no pixels. With zeroed false the caller
// must set every pixel before the bitmap is handed out.
std::unique_ptr<ov::Pixmap> PixmapInFormat(const ov::Pixmap& format, int width, int height, bool zeroed) {
    auto pixels = zeroed ? ov::CreatePixmap(width, height, format.bpp, format.masks)
                         : ov::CreatePixmapForOverwrite(width, height, format.bpp, format.masks);
    if (pixels && format.bpp <= 8 && !format.palette.empty()) pixels->palette = format.palette;
    return pixels;
}

// The size a header asks for, whichever kind it is.
bool HeaderSize(const BITMAPINFOHEADER* header, int* width, int* height) {
    if (header->biSize == ov::dib::kCoreHeader) {
        // A core header keeps its size in 16-bit fields at other offsets than BITMAPINFOHEADER, so
        // it must be read through its own type.
        const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(header);
        *width = core->bcWidth;
        *height = core->bcHeight;
    } else if (header->biSize >= ov::dib::kInfoHeader) {
        *width = header->biWidth;
        *height = header->biHeight == INT32_MIN ? 0 : header->biHeight < 0 ? -header->biHeight : header->biHeight;
    } else {
        return false;
    }
    // An empty size fails here, unlike in CreateCompatibleBitmap. A biHeight of INT32_MIN has no
    // positive counterpart; it became 0 above and so fails too.
    return *width > 0 && *height > 0;
}

bool FillFromDib(const BITMAPINFO* info, const void* bits, UINT usage, HDC dc, ov::Pixmap& target) {
    ov::dib::TableSource table;
    // The API passes no byte count, so the caller's memory must hold all that the header
    // describes.
    table.limit = SIZE_MAX / 2;
    const PaletteObject* dcPalette = nullptr;
    if (usage == DIB_PAL_COLORS) {
        DcObject* object = FindDc(dc);
        dcPalette =
            object ? FindPalette(object->palette) : FindPalette(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
        if (!dcPalette) return false;
        table.indexPalette = &dcPalette->entries;
    } else if (usage != DIB_RGB_COLORS) {
        return false;
    }
    ov::dib::Layout layout;
    if (!ov::dib::ParseLayout(reinterpret_cast<const uint8_t*>(info), SIZE_MAX / 2, table, &layout)) return false;

    const uint8_t* data = static_cast<const uint8_t*>(bits);
    ov::Pixmap format = ov::dib::RowFormat(layout);
    std::unique_ptr<ov::Pixmap> expanded;
    if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4) {
        // The length of run-length data does not follow from width and height, so the header has
        // to state it.
        if (layout.sizeImage == 0) return false;
        expanded = ov::CreatePixmap(layout.width, layout.height, layout.bpp);
        if (!expanded) return false;
        expanded->palette = layout.palette;
        if (!ov::dib::ExpandRle(layout, data, layout.sizeImage, *expanded)) return false;
        format = *expanded;
    }

    const int rows = std::min(layout.height, target.height);
    const int columns = std::min(layout.width, target.width);
    // The bitmap's size comes from one header and the DIB's from another, so they can differ. A
    // 100 by 50 bitmap filled from an 80 by 50 DIB gets columns 80 to 99 from this clearing, as it
    // was created without zeroing.
    if (rows < target.height || columns < target.width)
        std::memset(target.bits, 0, target.stride * size_t(target.height));
    // Takes y counted from the top: in a bottom-up DIB 4 rows high, y = 0 reads stored row 3.
    // Expanded RLE rows are top-down already.
    auto sourceRow = [&](int y) -> const uint8_t* {
        if (expanded) return expanded->row(y);
        int stored = layout.topDown ? y : layout.height - 1 - y;
        return data + size_t(stored) * size_t(layout.stride);
    };

    if (layout.bpp == 24 && !expanded && ov::pixels::IsRgb565(target)) {
        // The rows as read are kept beside their narrowed form, so that a
        // screen of more colours and pixels can show the picture itself;
        // without the memory for them the bitmap is only what it holds.
        std::shared_ptr<ov::Pixmap> full;
        ov::origin::ForgetPicture();
        if (rows == target.height && columns == target.width) full = ov::CreatePixmapForOverwrite(columns, rows, 24);
        const size_t rowBytes = size_t(columns) * 3;
        // Every picture shown passes through here. In the order the rows
        // lie in memory, so that the reads run forward, in bands of a
        // quarter of a million pixels or more.
        const int rowsPerBand = std::max(1, (1 << 18) / std::max(1, columns));
        // Each i maps to a row of its own, so no two bands write the same one. For a bottom-up DIB
        // with 4 rows, i = 0 gives y = 3, which sourceRow maps back to stored row 0.
        ov::RunInBands(rows, rowsPerBand, [&](int first, int end) {
            for (int i = first; i < end; ++i) {
                int y = layout.topDown ? i : rows - 1 - i;
                const uint8_t* row = sourceRow(y);
                ov::pixels::Bgr24RowTo565(row, reinterpret_cast<uint16_t*>(target.row(y)), columns);
                if (full) std::memcpy(full->row(y), row, rowBytes);
            }
        });
        // The rows must be filled by now. The copy is null when the DIB is smaller than the target
        // or its memory could not be had.
        ov::origin::NotePicture(target, std::move(full));
        return true;
    }
    ov::pixels::RowConverter converter(format, target);
    for (int y = 0; y < rows; ++y) converter.Convert(sourceRow(y), 0, nullptr, target.row(y), 0, columns);
    return true;
}

}  // namespace

extern "C" {

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (dc && !FindDc(dc)) return nullptr;
    if (width < 0 || height < 0) return nullptr;
    // A zero size still asks for a bitmap: 1 by 1 and monochrome, whatever the DC's format.
    if (width == 0 || height == 0) return CreateBitmapObject(ov::CreatePixmap(1, 1, 1), false);
    return CreateBitmapObject(PixmapInFormat(CompatibleFormat(dc), width, height, true), false);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, LPCVOID bits, const BITMAPINFO* info,
                       UINT usage) {
    if (!header || (dc && !FindDc(dc))) return nullptr;
    int width = 0, height = 0;
    if (!HeaderSize(header, &width, &height)) return nullptr;
    const bool initialise = (init & CBM_INIT) != 0;
    if (initialise && (!bits || !info)) return nullptr;

    // Zeroing is skipped when FillFromDib follows, since that sets every pixel or fails, and on
    // failure the pixmap is freed before a handle to it exists.
    auto pixels = PixmapInFormat(CompatibleFormat(dc), width, height, !initialise);
    if (!pixels) return nullptr;
    if (initialise && !FillFromDib(info, bits, usage, dc, *pixels)) return nullptr;
    return CreateBitmapObject(std::move(pixels), false);
}

}  // extern "C"
