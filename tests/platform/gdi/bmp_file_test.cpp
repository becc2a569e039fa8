/*
 * Feeds BMP files, packed DIBs and module resources to the bitmap loader and checks which are
 * refused and which pixels the accepted ones give. The BmpFile tests call LoadDibSection directly,
 * on sample files and on bytes assembled from a DibPlan, mostly through the yes-or-no probe Loads.
 * The LoadImage tests go through LoadImageA, which adds path handling, scaling, conversion to the
 * screen's format and resource lookup. Bitmaps that load are deleted again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "dib_builder.h"
#include "platform/gdi/display_mode.h"
#include "platform/gdi/gdi_internal.h"
#include "support/paths.h"
#include "support/temp_dir.h"

namespace {

using gditest::DibPlan;
using gditest::Header;

// A file that cannot be opened gives an empty vector, so callers assert that the result is not
// empty before they use it.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Loads from a heap block of exactly the given size, so that any read past
// the end is a read outside the allocation.
bool Loads(const uint8_t* data, size_t size, bool fileHeader = true) {
    std::vector<uint8_t> exact(data, data + size);
    // For an empty vector data() may or may not be null, so a length of zero is passed with an
    // explicit null pointer to make that case the same everywhere.
    HBITMAP bitmap = ov::gdi::LoadDibSection(exact.empty() ? nullptr : exact.data(), exact.size(), fileHeader);
    if (!bitmap) return false;
    EXPECT_TRUE(DeleteObject(bitmap));
    return true;
}
bool Loads(const std::vector<uint8_t>& bytes, bool fileHeader = true) {
    return Loads(bytes.data(), bytes.size(), fileHeader);
}

// Pixels alternate between 0 and 1 like a chessboard, so they stay inside a two-entry colour
// table. The gap is the number of spare bytes placed between the table and the pixels.
std::vector<uint8_t> Bmp(const DibPlan& s, size_t gap = 0) {
    return gditest::BmpFile(gditest::DibHead(s), gditest::DibRows(s, [](int x, int y) { return uint32_t(x + y) & 1; }),
                            gap);
}

// Overwrites four existing bytes in little-endian order: 300 = 0x12C becomes 2C 01 00 00. The
// offset counts from the start of the vector, so in a whole file the DIB header's fields are found
// at 14 plus their own offset.
void Set32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int b = 0; b < 4; ++b) bytes[offset + size_t(b)] = uint8_t(value >> (8 * b));
}

TEST(BmpFile, EveryPrefixOfAGoodFileIsRefusedOrLoadedCleanly) {
    const char* files[] = {"g/pal1.bmp",      "g/pal4rle.bmp", "g/pal8os2.bmp", "g/pal8rle.bmp",  "g/pal8v5.bmp",
                           "g/rgb16-565.bmp", "g/rgb24.bmp",   "g/rgb32bf.bmp", "q/pal8os2sp.bmp"};
    for (const char* name : files) {
        std::vector<uint8_t> bytes = ReadFile(ovtest::DataDir() + "/bmpsuite/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_TRUE(Loads(bytes)) << name;
        // Every length through the headers and table, then a spread through the pixels.
        for (size_t length = 0; length < bytes.size(); length += length < 1200 ? 1 : 97) {
            bool loaded = Loads(bytes.data(), length);
            // Run-length data ends at its end-of-bitmap code, not at a size computed from the
            // dimensions, so the file's length alone does not tell which cuts must fail. For these
            // files only the reading itself is exercised.
            bool rle = std::string(name).find("rle") != std::string::npos;
            // Only the last row's padding may be missing.
            if (!rle && length + 3 < bytes.size()) {
                // Rows are padded to a multiple of 4 bytes, so padding is at most 3 bytes. A cut
                // that gets here has lost at least 4, which must include pixel data.
                EXPECT_FALSE(loaded) << name << " cut to " << length;
            }
        }
    }
}

// Seeded byte mutations of the headers, tables and first pixels of good
// files: whatever they become, loading stays inside the bytes (the
// sanitizer build checks that) and a loaded picture is sound.
TEST(BmpFile, MutatedHeadersNeverLeadOutsideTheFile) {
    const char* files[] = {"g/pal4rle.bmp", "g/pal8rle.bmp", "g/pal8v5.bmp",       "g/rgb16-565.bmp",
                           "g/pal8os2.bmp", "g/rgb32bf.bmp", "q/rgba32-61754.bmp", "g/pal1.bmp"};
    // A fixed seed gives the same mutations on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    // The arithmetic wraps modulo 2^32, which leaves the low bits with very short cycles: the
    // lowest one simply alternates. That is why the uses below shift the value right first.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int loaded = 0, tries = 0;
    for (const char* name : files) {
        const std::vector<uint8_t> original = ReadFile(ovtest::DataDir() + "/bmpsuite/" + name);
        ASSERT_FALSE(original.empty()) << name;
        for (int i = 0; i < 400; ++i, ++tries) {
            std::vector<uint8_t> bytes = original;
            // The top three bits give 0 to 7, so a file gets 1 to 8 edits.
            int edits = 1 + int(next() >> 29);
            for (int e = 0; e < edits; ++e) {
                // Edits fall in the first 202 bytes: the 14-byte file header, room for the largest
                // header of 124 bytes, and 64 bytes of what follows. A shorter file lowers the
                // bound to its own size.
                size_t at = (next() >> 8) % std::min<size_t>(bytes.size(), 14 + 124 + 64);
                // One random bit chooses between a random new byte and flipping a single bit of
                // the old one. A flip keeps the value related to a valid one, so some files get
                // past the first header checks.
                bytes[at] =
                    (next() >> 24) & 1 ? uint8_t(next() >> 24) : uint8_t(bytes[at] ^ (1u << ((next() >> 28) & 7)));
            }
            // About half of the files are also cut, to a length from 0 to one less than the full
            // size.
            if ((next() >> 24) & 1) bytes.resize((next() >> 8) % bytes.size());
            HBITMAP bitmap = ov::gdi::LoadDibSection(bytes.data(), bytes.size(), true);
            // Refusal is a valid outcome here; only pictures that load have more to prove.
            if (!bitmap) continue;
            ++loaded;
            const ov::Pixmap* p = ov::gdi::BitmapPixels(bitmap);
            ASSERT_NE(p, nullptr);
            EXPECT_GT(p->width, 0);
            EXPECT_GT(p->height, 0);
            // The factors are widened before multiplying, because a mutated width and height could
            // overflow a 32-bit product. Four bytes per pixel are counted whatever the bitmap's
            // own depth.
            EXPECT_LE(uint64_t(p->width) * uint64_t(p->height) * 4, ov::kMaxPixelBytes);
            // A mutated header may still describe a picture close to the size limit, so only those
            // below a million pixels are converted, which keeps the run short.
            if (uint64_t(p->width) * uint64_t(p->height) < 1000000) {
                std::vector<uint8_t> rgb = ov::ToRgb24(*p);
                EXPECT_EQ(rgb.size(), size_t(p->width) * size_t(p->height) * 3);
            }
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }
    std::printf("mutated files: %d of %d loaded\n", loaded, tries);
}

TEST(BmpFile, HandMadeVariantsLoadOrAreRefused) {
    DibPlan pal8;
    pal8.bpp = 8;
    pal8.palette = {0x000000, 0xFFFFFF};
    pal8.clrUsed = 2;

    EXPECT_TRUE(Loads(Bmp(pal8, 40))) << "a gap before the pixels is allowed";

    // Offset 10 of the file header holds bfOffBits, the position of the first pixel byte.
    std::vector<uint8_t> past = Bmp(pal8);
    Set32(past, 10, uint32_t(past.size() + 1));
    EXPECT_FALSE(Loads(past)) << "bfOffBits past the end";
    std::vector<uint8_t> inside = Bmp(pal8);
    // The two table entries take bytes 54 to 61, so 58 points at the second one.
    Set32(inside, 10, 14 + 40 + 4);
    EXPECT_FALSE(Loads(inside)) << "bfOffBits inside the colour table";

    // More entries than 8 bits can index: read as far as the pixels reach
    // when the table fits before them, refused when it runs past them.
    DibPlan over = pal8;
    over.palette.assign(300, 0x123456);
    over.clrUsed = 300;
    EXPECT_TRUE(Loads(Bmp(over)));
    // The table starts at 54 and 300 entries need 1200 bytes, but the pixels already begin at 62.
    std::vector<uint8_t> beyond = Bmp(pal8);
    Set32(beyond, 14 + 32, 300);
    EXPECT_FALSE(Loads(beyond));
    // Four times this count does not fit in 32 bits: a 32-bit product would wrap to 0xFFFFFFC0.
    Set32(beyond, 14 + 32, 0xFFFFFFF0u);
    EXPECT_FALSE(Loads(beyond));

    DibPlan bf;
    bf.bpp = 16;
    bf.compression = BI_BITFIELDS;
    const uint32_t masks[][3] = {
        {0xF800, 0x07E0, 0x001F},   // sound
        {0xF800, 0x0FE0, 0x001F},   // red and green overlap
        {0xF800, 0x07E0, 0x0015},   // blue has a hole
        {0, 0, 0},                  // nothing
        {0x1F800, 0x07E0, 0x001F},  // wider than the pixel
    };
    // Only the first row of masks may load; the others each break one rule.
    for (int i = 0; i < 5; ++i) {
        std::copy(masks[i], masks[i] + 3, bf.masks);
        EXPECT_EQ(Loads(Bmp(bf)), i == 0) << "masks " << i;
    }
    // A V5 header carries the masks in its own fields, while a 40-byte header has them behind it,
    // so the overlap has to be caught in both places.
    bf.header = Header::V5;
    std::copy(masks[1], masks[1] + 3, bf.masks);
    EXPECT_FALSE(Loads(Bmp(bf))) << "overlapping masks inside a V5 header";

    DibPlan top = pal8;
    top.topDown = true;
    EXPECT_TRUE(Loads(Bmp(top)));

    // A packed DIB has no file header and so no bfOffBits; the pixels have to be found from the
    // header and table sizes.
    std::vector<uint8_t> packed = gditest::DibHead(pal8);
    std::vector<uint8_t> rows = gditest::DibRows(pal8, [](int, int) { return 1u; });
    packed.insert(packed.end(), rows.begin(), rows.end());
    EXPECT_TRUE(Loads(packed, false)) << "a packed DIB, as a bitmap resource holds it";
    packed.pop_back();
    EXPECT_TRUE(Loads(packed, false)) << "the last row's padding may be missing";
    // A row is 5 index bytes plus 3 of padding. With five bytes gone in all, the last row keeps
    // just 3 of its 5 pixels.
    packed.resize(packed.size() - 4);
    EXPECT_FALSE(Loads(packed, false));
}

// An RLE8 picture 4 x 2 with the given codes after a two-entry table.
std::vector<uint8_t> Rle8(std::vector<uint8_t> codes, bool topDown = false) {
    DibPlan s;
    s.width = 4;
    s.height = 2;
    s.bpp = 8;
    s.compression = BI_RLE8;
    s.topDown = topDown;
    s.palette = {0x000000, 0xFF0000};
    s.clrUsed = 2;
    std::vector<uint8_t> head = gditest::DibHead(s);
    return gditest::BmpFile(head, codes);
}

// Codes are pairs of a count and an index. A count of 0 is an escape: 0 ends the row, 1 ends the
// bitmap, 2 moves right and up by the next two bytes, and 3 or more announces that many literal
// indexes. Drawing starts at the bottom left, so {0, 2, 3, 1} moves from there to column 3 of the
// upper row, and the run {1, 1} fills the last pixel.
TEST(BmpFile, RunLengthStreamsThatLeaveThePictureAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> codes;
        bool loads;
    } cases[] = {
        {"two full rows", {4, 1, 0, 0, 4, 1, 0, 1}, true},
        {"early end of bitmap", {2, 1, 0, 1}, true},
        {"delta to the last pixel", {0, 2, 3, 1, 1, 1, 0, 1}, true},
        {"run past the row", {5, 1, 0, 1}, false},
        {"literal past the row", {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}, false},
        {"delta past the right edge", {0, 2, 5, 0, 0, 1}, false},
        {"delta past the top", {0, 2, 0, 3, 0, 1}, false},
        {"rows past the top", {0, 0, 0, 0, 1, 1, 0, 1}, false},
        {"no end of bitmap", {4, 1, 0, 0, 4, 1}, false},
        {"literal cut short", {0, 4, 1, 1}, false},
        {"delta cut short", {0, 2, 1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Loads(Rle8(c.codes)), c.loads) << c.what;
    // The same codes would be an early but valid end in a bottom-up picture, so only the row order
    // can cause this refusal.
    EXPECT_FALSE(Loads(Rle8({4, 1, 0, 1}, true))) << "RLE is bottom-up only";
}

TEST(BmpFile, PixelsTooManyForTheLayerAreRefusedBeforeAllocation) {
    DibPlan s;
    s.bpp = 8;
    // Run-length coding lets a two-byte stream, just the end-of-bitmap code, stand for a picture
    // of any size. No pixel data is missing, so the refusals below come from the dimensions.
    s.compression = BI_RLE8;
    s.palette = {0, 0xFFFFFF};
    s.clrUsed = 2;
    s.width = 16384;
    s.height = 16384;  // exactly 1 GiB at 32 bits: allowed
    std::vector<uint8_t> ok = gditest::BmpFile(gditest::DibHead(s), {0, 1});
    EXPECT_TRUE(Loads(ok));
    s.height = 16385;
    EXPECT_FALSE(Loads(gditest::BmpFile(gditest::DibHead(s), {0, 1})));
    // At four bytes per pixel this is 2^64 - 2^34 + 4 bytes, which overflows signed 64-bit
    // arithmetic and barely fits unsigned.
    s.width = 0x7FFFFFFF;
    s.height = 0x7FFFFFFF;
    EXPECT_FALSE(Loads(gditest::BmpFile(gditest::DibHead(s), {0, 1})));
}

TEST(LoadImage, ReadsFilesThroughWindowsPathsAndScalesOnRequest) {
    ovtest::TempDir dir;
    DibPlan s;
    s.width = 4;
    s.height = 2;
    const uint32_t colours[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0x101010, 0x202020, 0x303030, 0x404040}};
    std::vector<uint8_t> bytes =
        gditest::BmpFile(gditest::DibHead(s), gditest::DibRows(s, [&](int x, int y) { return colours[y][x]; }));
    std::string path = dir.file("pic.bmp");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The same path with backslashes must lead to the same file on disk.
    std::string windows = path;
    for (char& c : windows)
        if (c == '/') c = '\\';

    HANDLE own = LoadImageA(nullptr, windows.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(own, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(own, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 24);
    EXPECT_NE(info.bmBits, nullptr);
    const ov::Pixmap* p = ov::gdi::BitmapPixels(static_cast<HBITMAP>(own));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(ov::ReadRgb(*p, x, y), colours[y][x]);
    DeleteObject(own);

    // A requested width of 3 scales the columns, while a height of 0 keeps the picture's own 2
    // rows.
    HANDLE scaled = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 3, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(scaled, nullptr);
    p = ov::gdi::BitmapPixels(static_cast<HBITMAP>(scaled));
    ASSERT_EQ(p->width, 3);
    ASSERT_EQ(p->height, 2);
    // Columns sample source floor((2x + 1) * 4 / 6): 0, 2, 3.
    EXPECT_EQ(ov::ReadRgb(*p, 0, 0), 0xFF0000u);
    EXPECT_EQ(ov::ReadRgb(*p, 1, 0), 0x0000FFu);
    EXPECT_EQ(ov::ReadRgb(*p, 2, 1), 0x404040u);
    DeleteObject(scaled);

    // Without LR_CREATEDIBSECTION the picture becomes a bitmap in the screen's format.
    ov::SetDisplayModeState(640, 480, 16);
    HANDLE device = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    // Cleared before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the 16-bit mode for later tests.
    ov::ClearDisplayModeState();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(GetObjectA(device, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 16);
    EXPECT_EQ(info.bmBits, nullptr);
    DeleteObject(device);

    // The refused loads below must not leave a bitmap behind.
    size_t before = ov::gdi::LiveObjectCount();
    EXPECT_EQ(LoadImageA(nullptr, dir.file("missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, dir.path().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << "a folder";
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, "pic.bmp", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr) << "no module";
    EXPECT_EQ(ov::gdi::LiveObjectCount(), before);
}

}  // namespace

namespace {

// A bitmap resource, compiled by the project's resource compiler into a
// resource DLL, comes back through LoadImageA by name and by number.
TEST(LoadImage, ReadsBitmapResourcesOfAModule) {
    ovtest::TempDir dir;
    DibPlan s;
    s.width = 3;
    s.height = 2;
    s.bpp = 8;
    s.palette = {0x000000, 0x00FF00, 0xFF00FF};
    s.clrUsed = 3;
    std::vector<uint8_t> bytes =
        gditest::BmpFile(gditest::DibHead(s), gditest::DibRows(s, [](int x, int y) { return uint32_t((x + y) % 3); }));
    ovtest::WriteFile(dir.file("pic.bmp"), std::string(bytes.begin(), bytes.end()));
    // The same picture is stored under a name and under the number 7, so one set of expected
    // pixels serves both lookups.
    ovtest::WriteFile(dir.file("res.rc"), "PICTURE BITMAP \"pic.bmp\"\n7 BITMAP \"pic.bmp\"\n");
    ASSERT_TRUE(ovtest::FileExists(ovtest::RescompBinary())) << "build the whole tree first";
    std::string command =
        "'" + ovtest::RescompBinary() + "' --dll '" + dir.file("res.rc") + "' -o '" + dir.file("res.dll") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    HMODULE module = LoadLibraryA(dir.file("res.dll").c_str());
    ASSERT_NE(module, nullptr);
    // The lower-case spelling must find the resource too: names are matched without regard to
    // case.
    const LPCSTR names[] = {"PICTURE", "picture", MAKEINTRESOURCEA(7)};
    for (LPCSTR name : names) {
        HANDLE bitmap = LoadImageA(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        ASSERT_NE(bitmap, nullptr);
        const ov::Pixmap* p = ov::gdi::BitmapPixels(static_cast<HBITMAP>(bitmap));
        ASSERT_EQ(p->bpp, 8);
        EXPECT_EQ(ov::ReadRgb(*p, 0, 0), 0x000000u);
        EXPECT_EQ(ov::ReadRgb(*p, 1, 0), 0x00FF00u);
        // The index at (1, 1) is (1 + 1) % 3 = 2, the third colour.
        EXPECT_EQ(ov::ReadRgb(*p, 1, 1), 0xFF00FFu);
        DeleteObject(bitmap);
    }
    EXPECT_EQ(LoadImageA(module, "OTHER", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
    FreeLibrary(module);
}

}  // namespace
