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

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loading/picture.h"
#include "platform/device/headless/script.h"
#include "platform/gdi/dib_format.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/registry/desktop_entry.h"
#include "platform/resources/dialog_template.h"
#include "platform/resources/resource_image.h"
#include "platform/resources/version_block.h"
#include "platform/trace/json_escape.h"
#include "platform/win32.h"
#include "shell/viewer.h"

namespace ovfuzz {

// Pictures larger than this are skipped: their cost is time, not coverage.
constexpr uint64_t kMaxPixels = uint64_t(1) << 20;
// A JPEG decoded for a fuzz input goes through the per-pixel converter in
// the instrumented build, at a cost that grows with its pixels and a
// coverage that does not; its cap is lower still. Larger frame headers are
// refused by the decoder itself (the picture limit) or, below that limit, by
// the harness before decoding starts.
constexpr uint64_t kMaxJpsPixels = uint64_t(1) << 12;
// A packed DIB's missing pixels are zero-filled, so a large one costs the
// fuzzer only a few header bytes; its cap is lower still.
constexpr uint64_t kMaxPackedDibPixels = uint64_t(1) << 16;
constexpr uint64_t kMaxPackedRleBytes = uint64_t(1) << 17;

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
    // A BMP file (the suite's pictures as seeds) gives the DIB it holds.
    if (size > 14 && data[0] == 'B' && data[1] == 'M') {
        data += 14;
        size -= 14;
    }
    if (size < 16 || StatedPixels(data, size) > kMaxPackedDibPixels) return 0;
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
    // Run-length data past the input is zeros, an end of line each two
    // bytes: expanding a stated size of megabytes of them is time, not
    // coverage.
    if (rle && bitsSize > kMaxPackedRleBytes) return 0;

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
    ReleaseBitmap(
        CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, block.get() + layout.tableEnd, info, DIB_RGB_COLORS));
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

// Written over and cut to length rather than truncated first: ext4 flushes a
// file that is truncated to nothing and written again, a disk write for
// every input.
inline bool WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = pwrite(fd, data, size, 0) == static_cast<ssize_t>(size) && ftruncate(fd, static_cast<off_t>(size)) == 0;
    return close(fd) == 0 && ok;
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

// A property the code under test must keep: its failure is a crash, so that
// the fuzzer saves the input and the regression test sees it.
inline void Require(bool holds) {
    if (!holds) abort();
}

// The code point of the UTF-8 sequence at `i`, which advances past it;
// nothing for bytes that are not a whole, shortest, non-surrogate sequence.
inline std::optional<uint32_t> NextUtf8(const std::string& text, size_t* i) {
    unsigned char lead = static_cast<unsigned char>(text[*i]);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || *i + length > text.size()) return std::nullopt;
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[*i + k]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (next & 0x3F);
    }
    static const uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    *i += length;
    return code;
}

inline void AppendUtf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
        *out += static_cast<char>(code);
    } else if (code < 0x800) {
        *out += static_cast<char>(0xC0 | code >> 6);
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out += static_cast<char>(0xE0 | code >> 12);
        *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | code >> 18);
        *out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The bytes a JSON string body (no quotes) stands for, reading the lone
// surrogates U+DC80..U+DCFF as the single bytes 0x80..0xFF they escape;
// nothing when the text is not valid UTF-8 or not a valid string body.
inline std::optional<std::string> DecodeJsonText(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size();) {
        std::optional<uint32_t> code = NextUtf8(text, &i);
        if (!code) return std::nullopt;
        if (*code < 0x20 || *code == '"') return std::nullopt;
        if (*code != '\\') {
            AppendUtf8(*code, &bytes);
            continue;
        }
        if (i >= text.size()) return std::nullopt;
        char e = text[i++];
        static const char kShort[] = "\"\\/bfnrt", kMeant[] = "\"\\/\b\f\n\r\t";
        if (const char* at = e ? strchr(kShort, e) : nullptr) {
            bytes += kMeant[at - kShort];
            continue;
        }
        if (e != 'u' || i + 4 > text.size()) return std::nullopt;
        uint32_t unit = 0;
        for (int k = 0; k < 4; ++k) {
            char h = text[i++];
            int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
            if (digit < 0) return std::nullopt;
            unit = unit << 4 | uint32_t(digit);
        }
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes += static_cast<char>(unit - 0xDC00);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return std::nullopt;  // a pair, or a surrogate that escapes no byte
        } else {
            AppendUtf8(unit, &bytes);
        }
    }
    return bytes;
}

// Bytes as a trace writes a name or value: the text is valid UTF-8 and a
// valid JSON string body, and reading it back gives exactly those bytes, so
// two different inputs never give the same trace text.
inline int FeedTraceText(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> back = DecodeJsonText(ov::JsonEscape(input));
    Require(back.has_value() && *back == input);
    return 0;
}

// A desktop entry's string value read back as the format reads it.
inline std::string UnescapeDesktopString(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char e = value[++i];
        out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 's' ? ' ' : e;
    }
    return out;
}

// A Run value's name and command line (the bytes up to the first NUL, then
// up to the next) as the autostart entry that stands for it: the file has its
// four lines whatever the value holds, and each value reads back whole.
inline int FeedDesktopEntry(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string name = input.substr(0, split);
    std::string exec = split == std::string::npos ? std::string() : input.substr(split + 1);
    exec = exec.substr(0, exec.find('\0'));
    std::string text = ov::DesktopEntryText(name, exec);
    Require(!text.empty() && text.back() == '\n');
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    Require(lines.size() == 4 && lines[0] == "[Desktop Entry]" && lines[1] == "Type=Application");
    Require(lines[2].rfind("Name=", 0) == 0 && lines[3].rfind("Exec=", 0) == 0);
    Require(UnescapeDesktopString(lines[2].substr(5)) == name && UnescapeDesktopString(lines[3].substr(5)) == exec);
    Require(lines[2].find('\r') == std::string::npos && lines[3].find('\r') == std::string::npos);
    // No name or command turns an entry off, and a Hidden one always is;
    // the raw bytes are read as someone's entry would be.
    Require(!ov::DesktopEntryIsHidden(text) && ov::DesktopEntryIsHidden(ov::HiddenDesktopEntryText(name)));
    (void)ov::DesktopEntryIsHidden(input);
    return 0;
}

}  // namespace ovfuzz

#endif
