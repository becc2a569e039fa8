/*
 * Checks WritePng by writing small images into a temporary directory and reading them back through
 * the test support's PNG reader. Pixels go in as packed RGB bytes, row after row, so the buffer
 * must hold exactly width * height * 3 of them. A failure returns false and can describe itself
 * through the optional error string.
 */
#include "platform/device/png_writer.h"

#include <gtest/gtest.h>

#include "support/image.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

TEST(PngWriter, WritesEveryPixelExactly) {
    ovtest::TempDir dir;
    const int w = 7, h = 5;  // odd sizes: rows are not padded in the file
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each channel follows a different formula and stays within a byte (at most 216, 200
            // and 255), so exchanged axes or channels would show.
            rgb.push_back(uint8_t(x * 36));
            rgb.push_back(uint8_t(y * 50));
            rgb.push_back(uint8_t(255 - x - y));
        }
    const std::string path = dir.file("out.png");
    std::string error;
    ASSERT_TRUE(WritePng(path, w, h, rgb, &error)) << error;
    ovtest::Image image;
    ASSERT_TRUE(ovtest::ReadPng(path, &image));
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    EXPECT_EQ(image.rgb, rgb);
    // A name ending in .part must not remain beside the finished file.
    EXPECT_FALSE(ovtest::FileExists(path + ".part"));
}

TEST(PngWriter, RefusesBadSizesAndUnwritablePaths) {
    ovtest::TempDir dir;
    std::string error;
    // A 2x2 image needs 12 bytes, so 11 is one short.
    EXPECT_FALSE(WritePng(dir.file("a.png"), 2, 2, std::vector<uint8_t>(11), &error));
    EXPECT_FALSE(ovtest::FileExists(dir.file("a.png")));
    EXPECT_FALSE(WritePng(dir.file("b.png"), 0, 2, {}, &error));
    // Cleared so that the text checked below can only come from the next call.
    error.clear();
    EXPECT_FALSE(WritePng(dir.file("no/such/folder/c.png"), 1, 1, std::vector<uint8_t>(3), &error));
    EXPECT_NE(error.find("c.png"), std::string::npos) << error;
}

TEST(PngWriter, ReplacesAnEarlierCapture) {
    ovtest::TempDir dir;
    const std::string path = dir.file("same.png");
    ASSERT_TRUE(WritePng(path, 1, 1, {1, 2, 3}));
    ASSERT_TRUE(WritePng(path, 2, 1, {4, 5, 6, 7, 8, 9}));
    ovtest::Image image;
    ASSERT_TRUE(ovtest::ReadPng(path, &image));
    EXPECT_EQ(image.width, 2);
    // The second pixel's bytes 7, 8, 9 read as 0xRRGGBB. The first image had no second pixel, so
    // this one must come from the replacement.
    EXPECT_EQ(image.at(1, 0), 0x070809u);
}

}  // namespace
}  // namespace ov
