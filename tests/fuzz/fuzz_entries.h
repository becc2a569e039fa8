// The entry points the fuzz targets drive, shared with the regression test
// of the normal suite so that every saved reproducer is fed to exactly the
// code that once failed on it.
//
// Each takes arbitrary bytes. Where the code under test, like the API it
// implements, trusts its caller for a buffer's size (CreateDIBitmap, a
// packed DIB), the entry point first lays the bytes out as a caller would:
// a self-consistent block whose size the header implies, the missing part
// zero-filled, in a heap block of exactly that size so that any read past
// it is caught.
#ifndef TESTS_FUZZ_FUZZ_ENTRIES_H
#define TESTS_FUZZ_FUZZ_ENTRIES_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loading/picture.h"
#include "platform/device/headless/script.h"
#include "platform/gdi/dib_format.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/resources/dialog_template.h"
#include "platform/resources/resource_image.h"
#include "platform/resources/version_block.h"
#include "platform/win32.h"
#include "shell/viewer.h"

namespace ovfuzz {

// Pictures larger than this are skipped: their cost is time, not coverage.
constexpr uint64_t kMaxPixels = uint64_t(1) << 22;

inline uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Width times height as a DIB header at `dib` (size bytes) states it; 0
// when the header is too short to say.
inline uint64_t StatedPixels(const uint8_t* dib, size_t size) {
    if (size < 4) return 0;
    uint32_t headerSize = Le32(dib);
    if (headerSize == 12 && size >= 12) return uint64_t(Le16(dib + 4)) * Le16(dib + 6);
    if (size < 12) return 0;
    int32_t w = int32_t(Le32(dib + 4)), h = int32_t(Le32(dib + 8));
    uint64_t aw = w < 0 ? uint64_t(-int64_t(w)) : uint64_t(w);
    uint64_t ah = h < 0 ? uint64_t(-int64_t(h)) : uint64_t(h);
    return aw * ah;
}

inline void ReleaseBitmap(HBITMAP bitmap) {
    if (bitmap) DeleteObject(bitmap);
}

// A BMP file's bytes through the loader behind LoadImageA(LR_LOADFROMFILE),
// then, as a bitmap resource would be, without its file header.
inline int FeedBmpFile(const uint8_t* data, size_t size) {
    if (size >= 14 && StatedPixels(data + 14, size - 14) > kMaxPixels) return 0;
    ReleaseBitmap(ov::gdi::LoadDibSection(data, size, true));
    if (size > 14 && StatedPixels(data + 14, size - 14) <= kMaxPixels)
        ReleaseBitmap(ov::gdi::LoadDibSection(data + 14, size - 14, false));
    return 0;
}

// A packed DIB's bytes, padded out to the size its header implies, through
// CreateDIBitmap (pixels right after the table) and the viewer's
// DibToBitmap (pixels where a packed DIB of the viewer's puts them).
inline int FeedPackedDib(const uint8_t* data, size_t size) {
    if (size < 16 || StatedPixels(data, size) > kMaxPixels) return 0;
    // Room for any header, bit masks and a full 256-entry table.
    std::vector<uint8_t> head(data, data + size);
    if (head.size() < 2048) head.resize(2048, 0);
    ov::dib::TableSource table;
    table.limit = head.size();
    ov::dib::Layout layout;
    if (!ov::dib::ParseLayout(head.data(), head.size(), table, &layout)) return 0;
    const bool rle = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
    uint64_t bitsSize = rle ? layout.sizeImage : ov::dib::UncompressedBytes(layout);
    if (bitsSize > (uint64_t(64) << 20)) return 0;

    // The viewer finds the pixels after header and colour table alone.
    uint64_t viewerTable = uint64_t(Le32(head.data())) + DibPaletteBytes(head.data());
    uint64_t tableEnd = layout.tableEnd > viewerTable ? layout.tableEnd : viewerTable;
    if (tableEnd > (uint64_t(1) << 20)) return 0;
    size_t total = size_t(tableEnd + bitsSize);
    std::unique_ptr<uint8_t[]> block(new uint8_t[total ? total : 1]);
    memset(block.get(), 0, total);
    memcpy(block.get(), data, size < total ? size : total);

    HDC screen = GetDC(NULL);
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(block.get());
    ReleaseBitmap(CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, block.get() + layout.tableEnd, info,
                                 DIB_RGB_COLORS));
    ReleaseDC(NULL, screen);
    ReleaseBitmap(DibToBitmap(block.get()));
    return 0;
}

inline void WalkVersion(const ov::resources::ByteView& block, const ov::resources::VersionNode& node, int depth) {
    if (depth > 8) return;
    uint64_t at = node.childrenOffset;
    while (at < node.end) {
        ov::resources::VersionNode child;
        if (!ov::resources::ReadVersionNode(block, at, node.end, &child)) return;
        WalkVersion(block, child, depth + 1);
        at = (child.end + 3) & ~uint64_t(3);
    }
}

// A module file's bytes (PE or ELF): the resource tree, then every dialog
// template and version block in it, as the dialog manager and the version
// calls read them.
inline int FeedModule(const uint8_t* data, size_t size) {
    ov::resources::ResourceImage image;
    DWORD error = 0;
    if (!ov::resources::ParseModuleImage(std::vector<uint8_t>(data, data + size), &image, &error)) return 0;
    for (const ov::resources::ResourceEntry& e : image.entries) {
        if (e.type.isString) continue;
        if (e.type.id == 5) {
            ov::resources::DialogTemplate dialog;
            ov::resources::ParseDialogTemplate(image.Data(e), e.size, &dialog);
        } else if (e.type.id == 16) {
            ov::resources::ByteView block(image.Data(e), e.size);
            ov::resources::VersionNode root;
            if (ov::resources::ReadVersionRoot(block, &root)) {
                WalkVersion(block, root, 0);
                ov::resources::VersionNode child;
                ov::resources::FindVersionChild(block, root, "StringFileInfo", &child);
            }
        } else if (e.type.id == 2) {
            if (StatedPixels(image.Data(e), e.size) <= kMaxPixels)
                ReleaseBitmap(ov::gdi::LoadDibSection(image.Data(e), e.size, false));
        }
    }
    ov::resources::FindEntry(image, MAKEINTRESOURCE(5), MAKEINTRESOURCE(101), 0x0407);
    ov::resources::FindEntry(image, MAKEINTRESOURCE(2), "IDB_OCULLOGO", 0x0407);
    return 0;
}

// A file this process owns, rewritten for every input of a target that
// needs a path.
inline const std::string& ScratchFile(const char* suffix) {
    static std::string path;
    if (path.empty()) {
        const char* dir = getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/oculview-fuzz-" + std::to_string(getpid()) + suffix;
    }
    return path;
}

inline bool WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

// The same module through the calls the viewer makes on a language module.
inline int FeedModuleFile(const uint8_t* data, size_t size) {
    FeedModule(data, size);
    const std::string& path = ScratchFile(".dll");
    if (!WriteScratch(path, data, size)) return 0;
    DWORD handle = 0;
    DWORD infoSize = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (infoSize > 0 && infoSize < (1u << 20)) {
        std::vector<uint8_t> info(infoSize);
        if (GetFileVersionInfoA(path.c_str(), 0, infoSize, info.data())) {
            static const char* const kQueries[] = {"\\", "\\VarFileInfo\\Translation",
                                                   "\\StringFileInfo\\040904B0\\FileVersion",
                                                   "\\StringFileInfo\\040704B0\\ProductName"};
            for (const char* query : kQueries) {
                void* value = nullptr;
                UINT length = 0;
                VerQueryValueA(info.data(), query, &value, &length);
            }
        }
    }
    if (HMODULE module = LoadLibraryA(path.c_str())) FreeLibrary(module);
    return 0;
}

// JPEG bytes as a .jps file through the viewer's decoder and on to a
// bitmap. The fuzz build turns the library's fatal errors into a return
// from the decoder's caller (see jpeg_errors.cpp); in the normal suite a
// fatal error ends the process as it does in the viewer.
inline int FeedJps(const uint8_t* data, size_t size) {
    const std::string& path = ScratchFile(".jps");
    if (!WriteScratch(path, data, size)) return 0;
    PackedDib dib = LoadJpsAsDib(path.c_str());
    if (dib) {
        ReleaseBitmap(DibToBitmap(dib));
        FreePackedDib(dib);
    }
    return 0;
}

// Text as the command line and as the names the path helpers are given.
inline int FeedPathText(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    ParseCommandLine(&text[0]);
    char destination[MAX_PATH];
    GetDirectoryPart(destination, text.c_str());
    ResolvePicturePath(text.c_str(), destination);
    return 0;
}

inline int FeedScript(const uint8_t* data, size_t size) {
    ov::script::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

}  // namespace ovfuzz

#endif
