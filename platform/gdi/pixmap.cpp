#include "platform/gdi/pixmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi/pixel_format.h"
#include "platform/gdi/pixel_heap.h"
#include "platform/kernel/worker_pool.h"

namespace ov {

namespace {

std::unique_ptr<Pixmap> NewPixmap(int width, int height, int bpp, const uint32_t* masks, pixel_heap::Use use) {
    if (width <= 0 || height <= 0) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    uint64_t stride = (uint64_t(width) * uint64_t(bpp) + 31) / 32 * 4;
    uint64_t bytes = stride * uint64_t(height);
    if (bytes > kMaxPixelBytes) return nullptr;

    std::unique_ptr<Pixmap> pixmap(new (std::nothrow) Pixmap);
    if (!pixmap) return nullptr;
    pixmap->block = pixel_heap::Allocate(size_t(bytes), use);
    if (!pixmap->block) return nullptr;
    pixmap->bits = pixmap->block.get();
    pixmap->width = width;
    pixmap->height = height;
    pixmap->bpp = bpp;
    pixmap->stride = size_t(stride);
    if (bpp == 16 || bpp == 32) {
        const uint32_t* m = masks ? masks : (bpp == 16 ? kRgb565Masks : kXrgb8888Masks);
        std::copy(m, m + 3, pixmap->masks);
    }
    if (bpp == 1) pixmap->palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    return pixmap;
}

}  // namespace

std::unique_ptr<Pixmap> CreatePixmap(int width, int height, int bpp, const uint32_t* masks) {
    return NewPixmap(width, height, bpp, masks, pixel_heap::Use::Zeroed);
}

std::unique_ptr<Pixmap> CreatePixmapForOverwrite(int width, int height, int bpp, const uint32_t* masks) {
    return NewPixmap(width, height, bpp, masks, pixel_heap::Use::Overwritten);
}

std::unique_ptr<Pixmap> CreatePixmapWrittenSoon(int width, int height, int bpp, const uint32_t* masks) {
    return NewPixmap(width, height, bpp, masks, pixel_heap::Use::WrittenSoon);
}

uint32_t ReadRgb(const Pixmap& pixmap, int x, int y) {
    if (x < 0 || y < 0 || x >= pixmap.width || y >= pixmap.height || !pixmap.bits) return 0;
    const uint8_t* row = pixmap.row(y);
    switch (pixmap.bpp) {
    case 1:
    case 4:
    case 8: {
        unsigned index = pixmap.bpp == 8   ? row[x]
                         : pixmap.bpp == 4 ? (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF
                                           : (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (index >= pixmap.palette.size()) return 0;
        const RGBQUAD& q = pixmap.palette[index];
        return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
    }
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    case 16:
    case 32: {
        uint32_t v;
        if (pixmap.bpp == 16) {
            const uint8_t* p = row + size_t(x) * 2;
            v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        } else {
            const uint8_t* p = row + size_t(x) * 4;
            v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        }
        // The display formats come first: stereo composition reads every pixel here.
        if (pixels::IsRgb565(pixmap)) return pixels::WidenRgb565(v);
        if (pixels::IsXrgb8888(pixmap)) return v & 0xFFFFFF;
        return pixels::Channel(pixmap.masks[0]).Widen(v) << 16 | pixels::Channel(pixmap.masks[1]).Widen(v) << 8 |
               pixels::Channel(pixmap.masks[2]).Widen(v);
    }
    default:
        return 0;
    }
}

void WriteRgb(Pixmap& pixmap, int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= pixmap.width || y >= pixmap.height || !pixmap.bits) return;
    rgb &= 0xFFFFFF;
    uint8_t* row = pixmap.row(y);
    if (pixmap.bpp == 24) {
        uint8_t* p = row + size_t(x) * 3;
        p[0] = uint8_t(rgb);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb >> 16);
        return;
    }
    if (pixmap.bpp == 16 || pixmap.bpp == 32) {
        // Called per pixel by glyph drawing and stereo composition: no
        // converter is set up for one pixel, and the display formats are direct.
        uint32_t v;
        if (pixels::IsRgb565(pixmap)) {
            v = pixels::Rgb8To565(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
        } else if (pixels::IsXrgb8888(pixmap)) {
            v = rgb;
        } else {
            v = pixels::Channel(pixmap.masks[0]).Narrow(rgb >> 16) |
                pixels::Channel(pixmap.masks[1]).Narrow(rgb >> 8 & 0xFF) |
                pixels::Channel(pixmap.masks[2]).Narrow(rgb & 0xFF);
        }
        uint8_t* p = row + size_t(x) * size_t(pixmap.bpp / 8);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        if (pixmap.bpp == 32) {
            p[2] = uint8_t(v >> 16);
            p[3] = uint8_t(v >> 24);
        }
        return;
    }
    pixels::Writer writer(pixmap);
    writer.Put(row, x, rgb);
}

namespace {

// The source index of each destination index that lands inside both
// pixmaps, by the centre-sampling rule. Returns the first such destination
// offset; the mapping is monotonic, so the valid offsets are one range.
int MapAxis(int srcPos, int srcSize, int srcLimit, int dstPos, int dstSize, int dstLimit, std::vector<int>* map) {
    map->clear();
    int64_t first = std::max<int64_t>(0, -int64_t(dstPos));
    int64_t last = std::min<int64_t>(dstSize, int64_t(dstLimit) - dstPos);
    int start = -1;
    for (int64_t i = first; i < last; ++i) {
        int64_t s = int64_t(srcPos) + (2 * i + 1) * int64_t(srcSize) / (2 * int64_t(dstSize));
        if (s < 0) continue;
        if (s >= srcLimit) break;
        if (start < 0) start = int(i);
        map->push_back(int(s));
    }
    return start;
}

}  // namespace

void StretchPixmap(const Pixmap& src, int sx, int sy, int sw, int sh, Pixmap& dst, int dx, int dy, int dw, int dh) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !src.bits || !dst.bits) return;

    std::vector<int> columns, rows;
    int x0 = MapAxis(sx, sw, src.width, dx, dw, dst.width, &columns);
    int y0 = MapAxis(sy, sh, src.height, dy, dh, dst.height, &rows);
    if (x0 < 0 || y0 < 0) return;

    // A blit within one pixmap reads from a copy, so that overlapping
    // rectangles see the picture as it was.
    Pixmap copy;
    const Pixmap* from = &src;
    if (src.bits == dst.bits) {
        copy = src;
        copy.block = pixel_heap::Allocate(src.stride * size_t(src.height), pixel_heap::Use::Overwritten);
        if (!copy.block) return;
        copy.bits = copy.block.get();
        std::memcpy(copy.bits, src.bits, src.stride * size_t(src.height));
        from = &copy;
    }

    const bool identityX = sw == dw;
    const int count = int(columns.size());
    const size_t rowBytes = dst.bpp >= 8 ? size_t(count) * size_t(dst.bpp / 8) : 0;
    // Big blits (a picture put on its surface) go in bands of a quarter of
    // a million pixels or more. Once a picture has started the workers, a
    // half of it stretched onto an eye goes in bands of 65,536: on one core
    // each eye's stretch took 0.3 ms of a Page Down, 1.5 % of a 3840 x 1080
    // decoding, but starting the workers for it alone costs more than that
    // (start-up with a small picture). Pixels below a byte share bytes
    // between rows only within a row, so any band is safe. The bands share
    // one converter, made here, where its tables may be allocated; one that
    // finds the nearest palette entry caches what it found, so an indexed
    // destination is converted in one band.
    const int bandPixels = PoolWorkers() > 0 ? 1 << 16 : 1 << 18;
    const int rowsPerBand = dst.bpp <= 8 ? int(rows.size()) : std::max(1, bandPixels / std::max(1, count));
    pixels::RowConverter converter(*from, dst);
    RunInBands(int(rows.size()), rowsPerBand, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            uint8_t* out = dst.row(dy + y0 + i);
            if (i > first && rows[size_t(i)] == rows[size_t(i) - 1] && rowBytes) {
                const uint8_t* previous = dst.row(dy + y0 + i - 1);
                size_t offset = size_t(dx + x0) * size_t(dst.bpp / 8);
                std::memcpy(out + offset, previous + offset, rowBytes);
                continue;
            }
            const uint8_t* in = from->row(rows[size_t(i)]);
            converter.Convert(in, columns[0], identityX ? nullptr : columns.data(), out, dx + x0, count);
        }
    });
}

void FillPixmap(Pixmap& dst, const RECT& rect, uint32_t rgb) {
    if (!dst.bits) return;
    int left = std::max<int>(0, rect.left), top = std::max<int>(0, rect.top);
    int right = std::min<int>(dst.width, rect.right), bottom = std::min<int>(dst.height, rect.bottom);
    if (left >= right || top >= bottom) return;
    rgb &= 0xFFFFFF;
    pixels::Writer writer(dst);
    if (dst.bpp < 8) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) writer.Put(dst.row(y), x, rgb);
        return;
    }
    // One row is filled pixel by pixel, the others copy it.
    uint8_t* first = dst.row(top);
    for (int x = left; x < right; ++x) writer.Put(first, x, rgb);
    size_t bytes = size_t(dst.bpp / 8);
    for (int y = top + 1; y < bottom; ++y)
        std::memcpy(dst.row(y) + size_t(left) * bytes, first + size_t(left) * bytes, size_t(right - left) * bytes);
}

std::vector<uint8_t> ToRgb24(const Pixmap& pixmap) {
    std::vector<uint8_t> out;
    if (!pixmap.bits || pixmap.width <= 0 || pixmap.height <= 0) return out;
    out.resize(size_t(pixmap.width) * size_t(pixmap.height) * 3);
    pixels::Reader reader(pixmap);
    uint8_t* o = out.data();
    for (int y = 0; y < pixmap.height; ++y) {
        const uint8_t* row = pixmap.row(y);
        for (int x = 0; x < pixmap.width; ++x) {
            uint32_t rgb = reader.Rgb(row, x);
            *o++ = uint8_t(rgb >> 16);
            *o++ = uint8_t(rgb >> 8);
            *o++ = uint8_t(rgb);
        }
    }
    return out;
}

}  // namespace ov
