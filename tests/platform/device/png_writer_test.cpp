/*
 * Exercises WritePng and CaptureTargetAllowed, with a fresh temporary folder for each test, and
 * reads the results back to compare them. The tests fix the exact pixels, the refusal of wrong
 * sizes and unwritable paths, the refusal of targets that are not regular files, and the
 * replacement of an earlier picture. The target's name plus ".part" matters twice: no such file
 * may remain after success, and a link planted there must stop the write.
 */
#include "platform/device/png_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
            // Each channel follows its own rule, so swapped channels, rows or columns would show.
            // Nothing wraps in a byte: the largest values are 6 * 36 = 216, 4 * 50 = 200 and 255.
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
    EXPECT_FALSE(ovtest::FileExists(path + ".part"));
}

TEST(PngWriter, RefusesBadSizesAndUnwritablePaths) {
    ovtest::TempDir dir;
    std::string error;
    // A 2 x 2 picture needs 2 * 2 * 3 = 12 bytes, so 11 is one short.
    EXPECT_FALSE(WritePng(dir.file("a.png"), 2, 2, std::vector<uint8_t>(11), &error));
    EXPECT_FALSE(ovtest::FileExists(dir.file("a.png")));
    EXPECT_FALSE(WritePng(dir.file("b.png"), 0, 2, {}, &error));
    // Emptied so that the file name looked for below can only come from the next call.
    error.clear();
    EXPECT_FALSE(WritePng(dir.file("no/such/folder/c.png"), 1, 1, std::vector<uint8_t>(3), &error));
    EXPECT_NE(error.find("c.png"), std::string::npos) << error;
}

// Only a missing name or a regular file takes a capture; a link is never
// followed, neither at the name nor at the temporary file beside it.
TEST(PngWriter, NeverReplacesOrWritesThroughAnythingButARegularFile) {
    ovtest::TempDir dir;
    ovtest::WriteFile(dir.file("outside"), "kept");
    ovtest::WriteFile(dir.file("plain.png"), "old");
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("link.png").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.file("folder.png").c_str(), 0755), 0);
    const struct {
        std::string path;
        bool allowed;
        const char* kind;
    } cases[] = {
        {dir.file("new.png"), true, ""},
        {dir.file("plain.png"), true, ""},
        {dir.file("link.png"), false, "a symbolic link"},
        {dir.file("fifo.png"), false, "a FIFO"},
        {dir.file("folder.png"), false, "a folder"},
        {"/dev/null", false, "a device"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(CaptureTargetAllowed(c.path, &error), c.allowed) << c.path;
        EXPECT_NE(error.find(c.kind), std::string::npos) << error;
        if (c.allowed) continue;
        // WritePng must refuse by itself, even when a caller ignores the answer of
        // CaptureTargetAllowed.
        EXPECT_FALSE(WritePng(c.path, 1, 1, {1, 2, 3}, &error)) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    EXPECT_EQ(ovtest::ReadFile(dir.file("outside")), "kept");
    EXPECT_TRUE(ovtest::FileExists(dir.file("fifo.png")));

    // The name new.png is still free, since the loop only asked about it, so the link at the
    // temporary name is what has to stop this write.
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("new.png.part").c_str()), 0);
    EXPECT_FALSE(WritePng(dir.file("new.png"), 1, 1, {1, 2, 3}));
    EXPECT_EQ(ovtest::ReadFile(dir.file("outside")), "kept");
    EXPECT_FALSE(ovtest::FileExists(dir.file("new.png")));
}

TEST(PngWriter, ReplacesAnEarlierCapture) {
    ovtest::TempDir dir;
    const std::string path = dir.file("same.png");
    ASSERT_TRUE(WritePng(path, 1, 1, {1, 2, 3}));
    ASSERT_TRUE(WritePng(path, 2, 1, {4, 5, 6, 7, 8, 9}));
    ovtest::Image image;
    ASSERT_TRUE(ovtest::ReadPng(path, &image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.at(1, 0), 0x070809u);
}

}  // namespace
}  // namespace ov
