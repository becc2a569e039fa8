// BMP files and bitmap resources: LoadDibSection and LoadImageA.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/gdi/dib_format.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_format.h"
#include "platform/kernel/read_files.h"
#include "platform/resources/resource_lookup.h"

namespace ov::gdi {
namespace {

constexpr size_t kFileHeader = 14;
// No BMP the layer can show is larger: the pixel cap plus a colour table.
constexpr uint64_t kMaxFileBytes = kMaxPixelBytes + (uint64_t(1) << 20);

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The whole file, read once; false when it cannot be read or is too large
// to be a picture the layer could hold.
bool ReadWholeFile(const char* windowsPath, std::vector<uint8_t>* bytes) {
    int fd = ov::OpenFileNamedForReading(windowsPath, O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && uint64_t(st.st_size) <= kMaxFileBytes;
    if (ok) {
        try {
            bytes->resize(size_t(st.st_size));
        } catch (...) {
            ok = false;
        }
    }
    size_t done = 0;
    while (ok && done < bytes->size()) {
        ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The file shrank while being read: what arrived is all there is.
            bytes->resize(done);
            break;
        }
        done += size_t(n);
    }
    ::close(fd);
    return ok;
}

std::unique_ptr<Pixmap> Decode(const uint8_t* data, size_t size, bool hasFileHeader) {
    const uint8_t* dib = data;
    size_t dibSize = size;
    dib::TableSource table;
    table.limit = size;
    uint64_t bitsOffset = 0;  // from the DIB's start; 0: right after the table
    if (hasFileHeader) {
        if (size < kFileHeader + 4 || data[0] != 'B' || data[1] != 'M') return nullptr;
        uint32_t offBits = U32(data + 10);
        dib = data + kFileHeader;
        dibSize = size - kFileHeader;
        if (offBits != 0) {
            if (offBits < kFileHeader || offBits > size) return nullptr;
            bitsOffset = offBits - kFileHeader;
            table.limit = size_t(bitsOffset);
        } else {
            table.limit = dibSize;
        }
        table.shortCoreTable = true;
    }
    dib::Layout layout;
    if (!dib::ParseLayout(dib, dibSize, table, &layout)) return nullptr;
    // Every picture is shown through a 16- or 32-bit surface or bitmap; one
    // too large to be held that way is refused here, before a tiny RLE
    // stream can make the loader allocate and clear its full size.
    if (uint64_t(layout.width) * uint64_t(layout.height) * 4 > kMaxPixelBytes) return nullptr;
    if (bitsOffset == 0) bitsOffset = layout.tableEnd;
    if (bitsOffset < layout.tableEnd || bitsOffset > dibSize) return nullptr;
    const uint8_t* bits = dib + bitsOffset;
    const size_t available = dibSize - size_t(bitsOffset);

    const bool rle = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
    if (!rle && dib::UncompressedBytes(layout) > available) return nullptr;

    auto pixels = CreatePixmap(layout.width, layout.height, layout.bpp,
                               layout.bpp == 16 || layout.bpp == 32 ? layout.masks : nullptr);
    if (!pixels) return nullptr;
    pixels->palette = layout.palette;
    if (rle) {
        size_t dataSize = layout.sizeImage ? std::min<size_t>(layout.sizeImage, available) : available;
        if (!dib::ExpandRle(layout, bits, dataSize, *pixels)) return nullptr;
        return pixels;
    }
    const size_t rowBytes = (size_t(layout.width) * size_t(layout.bpp) + 7) / 8;
    for (int y = 0; y < layout.height; ++y) {
        size_t stored = size_t(layout.topDown ? y : layout.height - 1 - y);
        std::memcpy(pixels->row(y), bits + stored * size_t(layout.stride), rowBytes);
    }
    return pixels;
}

// The pixels scaled to cx x cy (0 keeps that side), in the same format.
std::unique_ptr<Pixmap> Resized(std::unique_ptr<Pixmap> pixels, int cx, int cy) {
    int width = cx ? cx : pixels->width, height = cy ? cy : pixels->height;
    if (width == pixels->width && height == pixels->height) return pixels;
    if (uint64_t(width) * uint64_t(height) * 4 > kMaxPixelBytes) return nullptr;
    auto out = CreatePixmap(width, height, pixels->bpp, pixels->masks);
    if (!out) return nullptr;
    out->palette = pixels->palette;
    StretchPixmap(*pixels, 0, 0, pixels->width, pixels->height, *out, 0, 0, width, height);
    return out;
}

std::unique_ptr<Pixmap> InScreenFormat(std::unique_ptr<Pixmap> pixels) {
    Pixmap format = ScreenFormat();
    auto out = CreatePixmap(pixels->width, pixels->height, format.bpp, format.masks);
    if (!out) return nullptr;
    StretchPixmap(*pixels, 0, 0, pixels->width, pixels->height, *out, 0, 0, out->width, out->height);
    return out;
}

}  // namespace

HBITMAP LoadDibSection(const uint8_t* data, size_t size, bool hasFileHeader) {
    if (!data) return nullptr;
    return CreateBitmapObject(Decode(data, size, hasFileHeader), true);
}

}  // namespace ov::gdi

extern "C" HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT load) {
    if (type != IMAGE_BITMAP || !name || cx < 0 || cy < 0) return nullptr;
    std::vector<uint8_t> bytes;
    bool fromFile = (load & LR_LOADFROMFILE) != 0;
    if (fromFile) {
        if (IS_INTRESOURCE(name) || !ov::gdi::ReadWholeFile(name, &bytes)) return nullptr;
    } else {
        // Without a module the request is for a predefined system bitmap, which this system has none of.
        if (!instance || !ov::resources::FindResourceBytes(instance, RT_BITMAP, name, &bytes)) return nullptr;
    }
    auto pixels = ov::gdi::Decode(bytes.data(), bytes.size(), fromFile);
    if (!pixels) return nullptr;
    pixels = ov::gdi::Resized(std::move(pixels), cx, cy);
    if (!pixels) return nullptr;
    const bool dibSection = (load & LR_CREATEDIBSECTION) != 0;
    if (!dibSection) pixels = ov::gdi::InScreenFormat(std::move(pixels));
    return ov::gdi::CreateBitmapObject(std::move(pixels), dibSection);
}
