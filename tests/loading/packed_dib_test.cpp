// Decoding real JPEG files, written by the JPEG library's own compressor, into
// packed DIBs.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loading/picture.h"
#include "platform/faults/faults.h"
#include "support/image.h"
#include "support/temp_dir.h"

namespace {

using ovtest::Image;
using ovtest::JpegOptions;

// Mirrors the first 40 bytes of a packed DIB. Dib::header() copies the raw bytes straight into it,
// so the order and width of the fields must match the block exactly; a reordered field would make
// the tests read the wrong values without any error.
struct Header {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};
// bits() skips a literal 40 bytes while header() copies sizeof(Header); this keeps the two in step
// and catches padding slipped in between fields.
static_assert(sizeof(Header) == 40, "packed header");

// Owns one decoded block and frees it when the test ends, also when an ASSERT leaves the test
// early. The implicit copy would free the same block twice, so keep one Dib per load and don't
// copy it. The accessors read through block without a check, which is why tests assert that it is
// not null first.
struct Dib {
    PackedDib block = nullptr;
    ~Dib() { FreePackedDib(block); }
    Header header() const {
        Header h;
        std::memcpy(&h, block, sizeof h);
        return h;
    }
    // Bytes per row, rounded up to a multiple of four. Five pixels at 8 bits give 5, rounded to 8;
    // 641 pixels at 24 bits give 1923, rounded to 1924.
    size_t stride() const {
        Header h = header();
        return (size_t(h.width) * h.bitCount / 8 + 3) & ~size_t(3);
    }
    // The pixels follow the header and a palette of four bytes per entry: offset 40 for colour, 40
    // + 4 * 256 = 1064 for grey. This relies on clrUsed holding the real palette size.
    const uint8_t* bits() const { return block + 40 + 4 * header().clrUsed; }
    // Row y of the picture, counted from its top.
    const uint8_t* row(int y) const { return bits() + size_t(header().height - 1 - y) * stride(); }
};

class PackedDibTest : public ::testing::Test {
protected:
    ovtest::TempDir dir;

    std::string Write(const std::string& name, const Image& image, const JpegOptions& options = {}) {
        std::string path = dir.file(name);
        ovtest::WriteJpeg(path, image, options);
        return path;
    }
};

// Counts this process's open descriptors through Linux's /proc. The one opendir holds is counted
// too, but equally in every call, so only the comparison of two counts means anything.
int OpenDescriptors() {
    int count = 0;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++count;
    closedir(d);
    return count;
}

TEST_F(PackedDibTest, GrayscaleFiveWideGetsGreyRampAndPaddedRows) {
    JpegOptions options;
    options.grayscale = true;
    options.quality = 100;
    std::string path = Write("gray.jps", Image(5, 3, 0x646464), options);

    Dib dib;
    dib.block = LoadJpsAsDib(path.c_str());
    ASSERT_NE(dib.block, nullptr);
    Header h = dib.header();
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 5);
    EXPECT_EQ(h.height, 3);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.bitCount, 8);
    EXPECT_EQ(h.compression, 0u);
    EXPECT_EQ(h.sizeImage, 0u);
    EXPECT_EQ(h.clrUsed, 256u);
    EXPECT_EQ(h.clrImportant, 0u);
    EXPECT_EQ(dib.stride(), 8u);
    // Entry i must be the grey i in all three colour bytes with a zero fourth byte, so a pixel's
    // index is also its brightness.
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = dib.block + 40 + 4 * i;
        ASSERT_EQ(entry[0], i);
        ASSERT_EQ(entry[1], i);
        ASSERT_EQ(entry[2], i);
        ASSERT_EQ(entry[3], 0);
    }
    for (int y = 0; y < 3; ++y) {
        // 0x64 is 100 in each channel; the tolerance of 1 allows for JPEG being lossy even at
        // quality 100.
        for (int x = 0; x < 5; ++x) EXPECT_NEAR(dib.row(y)[x], 100, 1);
        for (int x = 5; x < 8; ++x) EXPECT_EQ(dib.row(y)[x], 0) << "pad byte " << x << " of row " << y;
    }
}

TEST_F(PackedDibTest, ColourRowsEndInZeroPadBytes) {
    std::string path = Write("wide.jps", Image(641, 4, 0x808080));

    Dib dib;
    dib.block = LoadJpsAsDib(path.c_str());
    ASSERT_NE(dib.block, nullptr);
    Header h = dib.header();
    EXPECT_EQ(h.width, 641);
    EXPECT_EQ(h.height, 4);
    EXPECT_EQ(h.bitCount, 24);
    EXPECT_EQ(h.clrUsed, 0u);
    EXPECT_EQ(dib.stride(), 1924u);
    EXPECT_EQ(dib.bits(), dib.block + 40);
    // 641 * 3 = 1923 bytes of pixels fill indexes 0 to 1922, leaving index 1923 as the single pad
    // byte.
    for (int y = 0; y < 4; ++y) EXPECT_EQ(dib.row(y)[1923], 0);
}

TEST_F(PackedDibTest, ColourPixelsAreStoredBlueGreenRed) {
    JpegOptions options;
    options.quality = 100;
    options.subsample420 = false;
    std::string path = Write("flat.jps", Image(16, 16, 0x0A141E), options);

    Dib dib;
    dib.block = LoadJpsAsDib(path.c_str());
    ASSERT_NE(dib.block, nullptr);
    // 0x0A141E is red 10, green 20, blue 30, so a block in blue-green-red order starts the pixel
    // with 30.
    const uint8_t* pixel = dib.row(7) + 3 * 7;
    EXPECT_NEAR(pixel[0], 30, 2);
    EXPECT_NEAR(pixel[1], 20, 2);
    EXPECT_NEAR(pixel[2], 10, 2);
}

TEST_F(PackedDibTest, TopRowOfThePictureIsTheLastRowOfTheBlock) {
    Image image(16, 16, 0x000000);
    for (int x = 0; x < 16; ++x) image.set(x, 0, 0xFFFFFF);
    JpegOptions options;
    options.quality = 100;
    options.subsample420 = false;
    std::string path = Write("top.jps", image, options);

    Dib dib;
    dib.block = LoadJpsAsDib(path.c_str());
    ASSERT_NE(dib.block, nullptr);
    // Sixteen pixels of three bytes make 48, already a multiple of four, so the rows have no
    // padding and the loop covers a whole row. Addresses are taken from bits() directly, not
    // through row(), which has the bottom-up order built in.
    const uint8_t* last = dib.bits() + 15 * dib.stride();
    const uint8_t* first = dib.bits();
    for (int i = 0; i < 48; ++i) {
        EXPECT_GT(last[i], 235) << i;
        EXPECT_LT(first[i], 20) << i;
    }
}

TEST_F(PackedDibTest, EveryPixelIsTheLibraryOutputSwappedAndBottomUp) {
    // Widths 1 to 4 reach every padding length from 0 to 3 in both formats: in colour they need 1,
    // 2, 3 and 0 pad bytes, in grey 3, 2, 1 and 0.
    for (int width : {1, 2, 3, 4, 5, 7, 9, 641}) {
        for (bool gray : {false, true}) {
            JpegOptions options;
            options.grayscale = gray;
            std::string path = Write("ref.jps", ovtest::CoordinateImage(width, 5), options);
            // The library's own output for the same file (grey widened to RGB).
            const ovtest::Image reference = ovtest::DecodeJpeg(path);
            const int components = gray ? 1 : 3;

            Dib dib;
            dib.block = LoadJpsAsDib(path.c_str());
            ASSERT_NE(dib.block, nullptr);
            Header h = dib.header();
            ASSERT_EQ(h.width, width);
            ASSERT_EQ(h.height, 5);
            size_t data = size_t(width) * components;
            // Worked out from the width alone, so that a wrong bitCount in the header shows up
            // against dib.stride().
            size_t stride = (data + 3) & ~size_t(3);
            ASSERT_EQ(dib.stride(), stride);
            for (int y = 0; y < 5; ++y) {
                const uint8_t* row = dib.row(y);
                for (int x = 0; x < width; ++x) {
                    for (int c = 0; c < components; ++c) {
                        // In colour, block byte 0 (blue) is compared with reference channel 2 and
                        // byte 2 with channel 0. Grey has one byte per pixel and may use channel
                        // 0, since the widened reference repeats the value.
                        int from = components == 3 ? 2 - c : c;
                        ASSERT_EQ(row[x * components + c], reference.rgb[(size_t(y) * width + x) * 3 + from])
                            << "width " << width << " x " << x << " y " << y << " channel " << c;
                    }
                }
                for (size_t i = data; i < stride; ++i) ASSERT_EQ(row[i], 0) << "width " << width << " pad " << i;
            }
        }
    }
}

// One JPEG density setting and the header values expected from it. The name becomes part of the
// test's name, so it must be unique and free of spaces.
struct DensityCase {
    const char* name;
    bool jfif;
    int unit;
    int x, y;
    int32_t xPels, yPels;
};

class DensityTest : public PackedDibTest, public ::testing::WithParamInterface<DensityCase> {};

TEST_P(DensityTest, PelsPerMetreOnlyFromDotsPerCentimetre) {
    const DensityCase& c = GetParam();
    JpegOptions options;
    options.jfif = c.jfif;
    options.densityUnit = c.unit;
    options.xDensity = c.x;
    options.yDensity = c.y;
    std::string path = Write("density.jps", Image(8, 8, 0x404040), options);

    Dib dib;
    dib.block = LoadJpsAsDib(path.c_str());
    ASSERT_NE(dib.block, nullptr);
    EXPECT_EQ(dib.header().xPelsPerMeter, c.xPels);
    EXPECT_EQ(dib.header().yPelsPerMeter, c.yPels);
}

// Only dots per centimetre are carried over, times 100: 28 becomes 2800. The unequal 28 and 30
// would expose swapped axes, and the last case repeats them without the JFIF marker, where both
// results must stay 0.
INSTANTIATE_TEST_SUITE_P(Densities, DensityTest,
                         ::testing::Values(DensityCase{"DotsPerInch", true, 1, 72, 72, 0, 0},
                                           DensityCase{"DotsPerCentimetre", true, 2, 28, 30, 2800, 3000},
                                           DensityCase{"AspectOnly", true, 0, 1, 1, 0, 0},
                                           DensityCase{"NoJfifMarker", false, 2, 28, 30, 0, 0}),
                         [](const ::testing::TestParamInfo<DensityCase>& info) { return info.param.name; });

TEST_F(PackedDibTest, TruncatedScanDataStillGivesThePictureWithOneWarning) {
    // Big enough that the tables are a small part of the file and the cut
    // falls well inside the scan data.
    std::string bytes = ovtest::WriteJpeg("", ovtest::CoordinateImage(256, 256));
    ASSERT_GT(bytes.size(), 4000u);
    std::string path = dir.file("cut.jps");
    ovtest::WriteFile(path, bytes.substr(0, bytes.size() / 2));

    Dib dib;
    ::testing::internal::CaptureStderr();
    dib.block = LoadJpsAsDib(path.c_str());
    // Capturing ends before the first assertion, so a failing one cannot leave stderr redirected.
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(dib.block, nullptr);
    EXPECT_EQ(dib.header().width, 256);
    EXPECT_EQ(dib.header().height, 256);
    size_t first = err.find("Premature end of JPEG file");
    EXPECT_NE(first, std::string::npos) << err;
    // Only the first warning of a decoding reaches the user.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// A missing file is an ordinary failure reported by null, unlike an empty or non-JPEG file, which
// ends the process.
TEST_F(PackedDibTest, MissingFileGivesNull) { EXPECT_EQ(LoadJpsAsDib(dir.file("absent.jps").c_str()), nullptr); }

TEST_F(PackedDibTest, NoMemoryForTheBlockGivesNullAndClosesTheFile) {
    std::string path = Write("no-memory.jps", Image(8, 8, 0x101010));
    int before = OpenDescriptors();
    // The fault is set only after the JPEG is written and the descriptors are counted, and it is
    // lifted before the checks, so it covers the load alone.
    ov::SetFaults("HeapAlloc");
    PackedDib block = LoadJpsAsDib(path.c_str());
    ov::SetFaults("");
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(PackedDibTest, FileIsClosedOnReturn) {
    std::string path = Write("closed.jps", Image(8, 8, 0x101010));
    int before = OpenDescriptors();
    Dib dib;
    dib.block = LoadJpsAsDib(path.c_str());
    ASSERT_NE(dib.block, nullptr);
    // Counted while the block is still alive: closing the file must not depend on freeing the
    // picture.
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(PackedDibTest, WindowsPathIsAccepted) {
    std::string path = Write("back.jps", Image(8, 8, 0x101010));
    std::string windowsPath = path;
    for (char& c : windowsPath)
        if (c == '/') c = '\\';
    Dib dib;
    dib.block = LoadJpsAsDib(windowsPath.c_str());
    EXPECT_NE(dib.block, nullptr);
}

using PackedDibDeathTest = PackedDibTest;

// EXPECT_EXIT runs the load in a child process, so the exit with code 1 doesn't stop the test
// program; the text is matched against the child's stderr.
TEST_F(PackedDibDeathTest, CmykEndsTheProcessWithTheLibraryMessage) {
    JpegOptions options;
    options.cmyk = true;
    std::string path = Write("cmyk.jps", Image(8, 8, 0x102030), options);
    EXPECT_EXIT(LoadJpsAsDib(path.c_str()), ::testing::ExitedWithCode(1), "Bogus message code 1005");
}

TEST_F(PackedDibDeathTest, NonJpegEndsTheProcess) {
    std::string path = dir.file("text.jps");
    ovtest::WriteFile(path, "hello, this is no picture");
    // 0x68 and 0x65 are the letters "he" that open the text written above.
    EXPECT_EXIT(LoadJpsAsDib(path.c_str()), ::testing::ExitedWithCode(1), "Not a JPEG file: starts with 0x68 0x65");
}

TEST_F(PackedDibDeathTest, EmptyFileEndsTheProcess) {
    std::string path = dir.file("empty.jps");
    ovtest::WriteFile(path, "");
    EXPECT_EXIT(LoadJpsAsDib(path.c_str()), ::testing::ExitedWithCode(1), "Empty input file");
}

}  // namespace
