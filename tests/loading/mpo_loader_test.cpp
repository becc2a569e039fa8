// Multi-picture files written with the JPEG library's own compressor, read
// through the MP index and decoded into one side-by-side packed DIB.
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loading/mpo_decoder.h"
#include "loading/mpo_index.h"
#include "support/image.h"
#include "support/mpo_writer.h"
#include "support/paths.h"
#include "support/temp_dir.h"

namespace {

using ovtest::Image;
using ovtest::MpoEntry;
using ovtest::MpoImage;
using ovtest::MpoOptions;

// A picture that tells its eye, column and row apart.
Image EyeImage(int width, int height, bool right) {
    // The right eye is the left with every colour inverted, so no pixel is equal in both and
    // swapped halves cannot pass.
    Image image = ovtest::CoordinateImage(width, height);
    if (right)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) image.set(x, y, image.at(x, y) ^ 0xFFFFFF);
    return image;
}

// The compressed bytes of one eye, to be placed inside a multi-picture file.
std::string Jpeg(int width, int height, bool right = false) {
    return ovtest::WriteJpeg("", EyeImage(width, height, right));
}

// Opens the file for ReadPairOf's callers and passes on the verdict of ReadMpoPair. An ASSERT
// cannot stand in a function that returns a value, hence the EXPECT and the separate return of -1.
int ReadPairOf(const std::string& path, MpoPair* pair) {
    FILE* stream = fopen(path.c_str(), "rb");
    EXPECT_NE(stream, nullptr) << path;
    if (stream == nullptr) return -1;
    int verdict = ReadMpoPair(stream, pair);
    fclose(stream);
    return verdict;
}

// A view of a packed DIB that does not own the block: it must not be used after FreePackedDib. The
// header is copied out, so the block needs no particular alignment.
struct PixelsOfDib {
    const uint8_t* block;
    int width, height, bitCount;
    size_t stride, bitsOffset;
    explicit PixelsOfDib(const uint8_t* b) : block(b) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, b, sizeof h);
        width = h.biWidth;
        height = h.biHeight;
        bitCount = h.biBitCount;
        stride = (size_t(width) * bitCount / 8 + 3) & ~size_t(3);
        // The pixels follow the header and the table: byte 1064 with 256 entries, byte 40 with
        // none.
        bitsOffset = 40 + 4 * size_t(h.biClrUsed);
    }
    // 0x00RRGGBB of the picture's pixel (x, y), y counted from the top.
    uint32_t at(int x, int y) const {
        // Rows are stored bottom-up, so the picture's top row, y = 0, is the last one in the
        // block.
        const uint8_t* row = block + bitsOffset + size_t(height - 1 - y) * stride;
        // A grey index is taken as its own level and spread over three channels, 0x64 giving
        // 0x646464, to compare with a decoding widened to RGB. The table itself is not consulted.
        if (bitCount == 8) return uint32_t(row[x]) * 0x010101u;
        const uint8_t* p = row + 3 * size_t(x);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
};

// Each half against the library's decoding of that image's bytes alone.
void ExpectHalves(const std::string& path, const MpoPair& pair, const ovtest::TempDir& dir) {
    // The ranges from the index are cut out into files of their own, so a range that is off by
    // some bytes shows in the comparison as well as a wrong decoding.
    ovtest::WriteFileRange(path, pair.leftStart, pair.leftSize, dir.file("left.jpg"));
    ovtest::WriteFileRange(path, pair.rightStart, pair.rightSize, dir.file("right.jpg"));
    Image left = ovtest::DecodeJpeg(dir.file("left.jpg")), right = ovtest::DecodeJpeg(dir.file("right.jpg"));

    PackedDib dib = LoadMpoAsDib(path.c_str());
    ASSERT_NE(dib, nullptr);
    PixelsOfDib pixels(dib);
    ASSERT_EQ(pixels.width, 2 * left.width);
    ASSERT_EQ(pixels.height, left.height);
    // Mismatches are counted and reported once, instead of one failure for each pixel.
    long wrong = 0;
    for (int y = 0; y < left.height; ++y) {
        for (int x = 0; x < left.width; ++x) {
            wrong += pixels.at(x, y) != left.at(x, y);
            // The right eye's column x lies one image width further along the same row.
            wrong += pixels.at(left.width + x, y) != right.at(x, y);
        }
        // The pad bytes at each row's end are zero.
        const uint8_t* row = dib + pixels.bitsOffset + size_t(y) * pixels.stride;
        // Here y counts stored rows, which makes no difference because all of them are visited.
        for (size_t i = size_t(pixels.width) * pixels.bitCount / 8; i < pixels.stride; ++i) wrong += row[i] != 0;
    }
    EXPECT_EQ(wrong, 0);
    FreePackedDib(dib);
}

TEST(MpoLoaderTest, EachHalfIsItsEyesImageInEitherByteOrder) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        ovtest::TempDir dir;
        MpoOptions options;
        options.bigEndian = big;
        // 21 wide: each row of the pair is 126 bytes and ends in two pad bytes.
        std::string path = dir.file("pair.mpo");
        ovtest::WriteStereoMpo(path, EyeImage(21, 16, false), EyeImage(21, 16, true), options);
        MpoPair pair;
        ASSERT_EQ(ReadPairOf(path, &pair), MPO_PAIR_FOUND);
        // The first image of the file is the left eye, and it starts at the file's first byte.
        EXPECT_EQ(pair.leftStart, 0u);
        ExpectHalves(path, pair, dir);
    }
}

TEST(MpoLoaderTest, GreyPairIsAnEightBitDibAndAMixedPairIsColour) {
    ovtest::JpegOptions grey;
    grey.grayscale = true;
    ovtest::TempDir dir;
    std::string greyPath = dir.file("grey.mpo"), mixedPath = dir.file("mixed.mpo");
    ovtest::WriteStereoMpo(greyPath, EyeImage(13, 8, false), EyeImage(13, 8, true), {}, grey);
    // One grey and one colour image: the grey half has to be widened to three channels to share
    // rows with the other.
    ovtest::WriteMpo(mixedPath, {{ovtest::WriteJpeg("", EyeImage(13, 8, false), grey)}, {Jpeg(13, 8, true)}});

    PackedDib dib = LoadMpoAsDib(greyPath.c_str());
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(PixelsOfDib(dib).bitCount, 8);
    // The first byte of table entry 200 is its blue level, equal to the index in a grey ramp.
    EXPECT_EQ(dib[40 + 4 * 200], 200) << "grey ramp";
    FreePackedDib(dib);
    dib = LoadMpoAsDib(mixedPath.c_str());
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(PixelsOfDib(dib).bitCount, 24);
    FreePackedDib(dib);

    MpoPair pair;
    ASSERT_EQ(ReadPairOf(greyPath, &pair), MPO_PAIR_FOUND);
    ExpectHalves(greyPath, pair, dir);
    ASSERT_EQ(ReadPairOf(mixedPath, &pair), MPO_PAIR_FOUND);
    ExpectHalves(mixedPath, pair, dir);
}

// Which image is the right eye, and which indexes hold no pair.
struct IndexCase {
    const char* name;
    // One kind for each image written, in file order.
    std::vector<uint32_t> kinds;
    // Changes the index entries to spoil them; null leaves them as they are.
    std::function<void(std::vector<MpoEntry>&)> edit;
    // The image count the index is to state; cases that do not test the count pass -1.
    int numberOfImages;
    int verdict;
    int rightImage;  // which image's bytes the pair's right range holds
};

TEST(MpoLoaderTest, TheIndexNamesTheSecondViewOrNoPair) {
    const uint32_t kD = ovtest::kMpoDisparity, kP = ovtest::kMpoPrimary, kT = ovtest::kMpoThumbnail;
    // The field is passed as a pointer to member, so one helper serves offset and size. The
    // returned function captures by value because it runs after this call has ended.
    auto set = [](int image, uint32_t MpoEntry::*field, uint32_t value) {
        return [=](std::vector<MpoEntry>& e) { e[image].*field = value; };
    };
    auto shift = [](uint32_t by) { return [by](std::vector<MpoEntry>& e) { e[1].offset += by; }; };
    // The second view need not be the second image: a thumbnail is passed over. Bits above the low
    // 24 do not alter the kind, as both flagged entries keep 0x020002 there. The offset near 4 GiB
    // needs a sum wider than 32 bits: 0xFFFFFFF0 plus a size of 0x20 would wrap to 0x10 and look
    // as if it were inside the file.
    const std::vector<IndexCase> cases = {
        {"two disparity images", {kD, kD}, nullptr, -1, MPO_PAIR_FOUND, 1},
        {"a thumbnail before the second view", {kP, kT, kD}, nullptr, -1, MPO_PAIR_FOUND, 2},
        {"kinds not given", {0, 0, 0}, nullptr, -1, MPO_PAIR_FOUND, 1},
        {"flags above the kind", {0x20020002u, 0x80020002u}, nullptr, -1, MPO_PAIR_FOUND, 1},
        {"a primary image and its thumbnail", {kP, kT}, nullptr, -1, MPO_NO_SECOND_VIEW, -1},
        {"one image stated", {kD, kD}, nullptr, 1, MPO_TOO_FEW_IMAGES, -1},
        {"one image", {kD}, nullptr, -1, MPO_TOO_FEW_IMAGES, -1},
        {"right image past the end", {kD, kD}, shift(1), -1, MPO_OUTSIDE_FILE, -1},
        {"offset near 4 GiB", {kD, kD}, set(1, &MpoEntry::offset, 0xFFFFFFF0u), -1, MPO_OUTSIDE_FILE, -1},
        {"size past the end", {kD, kD}, set(1, &MpoEntry::size, 0xFFFFFFFFu), -1, MPO_OUTSIDE_FILE, -1},
        {"first image larger than the file", {kD, kD}, set(0, &MpoEntry::size, 0x7FFFFFFFu), -1, MPO_OUTSIDE_FILE, -1},
        {"right offset 0", {kD, kD}, set(1, &MpoEntry::offset, 0), -1, MPO_OUTSIDE_FILE, -1},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool big : {false, true}) {
            ovtest::TempDir dir;
            std::vector<MpoImage> images;
            // Widths of 8, 16 and 24 make the images differ in their bytes, so the check below can
            // tell which one was chosen.
            for (size_t i = 0; i < c.kinds.size(); ++i) images.push_back({Jpeg(8 + 8 * int(i), 8), c.kinds[i]});
            MpoOptions options;
            options.bigEndian = big;
            options.edit = c.edit;
            options.numberOfImages = c.numberOfImages;
            std::string path = dir.file("x.mpo");
            std::string bytes = ovtest::WriteMpo(path, images, options);
            MpoPair pair;
            ASSERT_EQ(ReadPairOf(path, &pair), c.verdict) << (big ? "big-endian" : "little-endian");
            // Cases without a pair carry -1 and have no range to compare. Image 0 is never the
            // right eye.
            if (c.rightImage > 0) {
                EXPECT_EQ(bytes.substr(size_t(pair.rightStart), size_t(pair.rightSize)), images[c.rightImage].jpeg);
            }
        }
    }
}

TEST(MpoLoaderTest, BrokenIndexesAndPlainJpegsHoldNoIndex) {
    ovtest::TempDir dir;
    std::string jpeg = Jpeg(8, 8);
    std::string good = ovtest::WriteMpo("", {{jpeg}, {Jpeg(8, 8, true)}});
    // The mark follows the four bytes "MPF" and zero. Offsets inside the index count from it, and
    // so do the patches below.
    size_t mark = good.find("MPF") + 4;  // the byte-order mark
    // Replaces bytes in a copy without changing its length, so everything behind the patch stays
    // where the index says it is.
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    MpoOptions noIndex;
    noIndex.index = false;
    // The patches follow the TIFF layout: the offset of the first IFD at mark + 4, the IFD at mark
    // + 8 with a 2-byte field count, then fields of 12 bytes. The third field, 24 bytes on,
    // describes the entries, and its data offset is 8 bytes into it. Strings with zero bytes are
    // given a length, since a plain literal would end at the first zero.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"plain JPEG", jpeg},
        {"no index segment", ovtest::WriteMpo("", {{jpeg}, {jpeg}}, noIndex)},
        {"unknown byte order", patched(mark, "IM")},
        {"first IFD past the segment", patched(mark + 4, std::string("\xF0\xFF\x00\x00", 4))},
        {"field count past the segment", patched(mark + 8, std::string("\xFF\x0F", 2))},
        {"entries past the segment", patched(mark + 8 + 2 + 24 + 8, std::string("\x00\xFF\x00\x00", 4))},
        {"no entry field", patched(mark + 8 + 2 + 24, std::string("\x00\xB9", 2))},
        {"not a JPEG", "GIF89a......"},
        {"scan before any index", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6) + good},
        {"cut inside its segments", good.substr(0, mark - 2)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        std::string path = dir.file("x.mpo");
        ovtest::WriteFile(path, f.second);
        MpoPair pair;
        EXPECT_EQ(ReadPairOf(path, &pair), MPO_NO_INDEX);
        // The loader must refuse what the reader refuses, without falling back to showing a plain
        // JPEG as a picture.
        EXPECT_EQ(LoadMpoAsDib(path.c_str()), nullptr);
    }
}

// These files have a usable index, so the refusal comes later, from the images themselves.
// Returning null here matters because the .jps loader ends the process on such errors.
TEST(MpoLoaderTest, PairsThatCannotBeShownAreRefusedWithoutEndingTheProcess) {
    ovtest::TempDir dir;
    ovtest::JpegOptions cmyk;
    cmyk.cmyk = true;
    std::string path = dir.file("x.mpo");

    // Only the heights differ, 8 and 9 rows, which is enough to rule out a common set of rows.
    ovtest::WriteMpo(path, {{Jpeg(16, 8)}, {Jpeg(16, 9, true)}});
    EXPECT_EQ(LoadMpoAsDib(path.c_str()), nullptr) << "different sizes";
    ovtest::WriteMpo(path, {{Jpeg(16, 8)}, {ovtest::WriteJpeg("", EyeImage(16, 8, true), cmyk)}});
    EXPECT_EQ(LoadMpoAsDib(path.c_str()), nullptr) << "CMYK";
    // The index is consistent and points at text, so the fault only shows when the right image is
    // decoded.
    ovtest::WriteMpo(path, {{Jpeg(16, 8)}, {"not a JPEG stream at all"}});
    EXPECT_EQ(LoadMpoAsDib(path.c_str()), nullptr) << "garbage where the right image should be";
    EXPECT_EQ(LoadMpoAsDib(dir.file("missing.mpo").c_str()), nullptr);
}

// A seed the loader refuses would start the fuzzer from nothing.
TEST(MpoLoaderTest, EveryFuzzSeedIsAStereoPair) {
    std::string folder = ovtest::SourceDir() + "/tests/fuzz/seeds/mpo";
    int seeds = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            ++seeds;
            PackedDib dib = LoadMpoAsDib((folder + "/" + e->d_name).c_str());
            EXPECT_NE(dib, nullptr) << e->d_name;
            FreePackedDib(dib);
        }
        closedir(dir);
    }
    // A missing or empty folder leaves the count at 0 and fails here, instead of passing without
    // having tested a seed.
    EXPECT_GE(seeds, 4);
}

}  // namespace
