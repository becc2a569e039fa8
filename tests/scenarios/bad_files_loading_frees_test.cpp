// The viewer's loading path gives back everything it takes: every GDI object
// (bitmap, palette, memory DC, borrowed DC) and every heap block, whether the
// picture loads, loads with filler, or is refused. The sanitizer build runs
// this with LeakSanitizer on, which names any block still unreachable at exit.
#include <malloc.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/display.h"
#include "loading/picture.h"
#include "platform/device/device.h"
#include "platform/faults/faults.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/trace/trace.h"
#include "shell/viewer.h"
#include "support/image.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "support/test_window.h"

namespace {

class LoadingFrees : public ::testing::Test {
protected:
    ovtest::TempDir dir;
    IDirectDraw* first = nullptr;
    HWND window = nullptr;

    void SetUp() override {
        setenv("OCULVIEW_DEVICE", "headless", 1);
        unsetenv("OCULVIEW_SCRIPT");
        unsetenv("OCULVIEW_TRACE");
        setenv("OCULVIEW_DEBUG_OUTPUT", dir.file("debug").c_str(), 1);
        ov::SetDeviceForTesting(nullptr);
        ov::ReopenTrace();
        ov::SetFaults("");
        window = ovtest::CreateTestWindow("LoadingFrees", "loading");
        ASSERT_NE(window, nullptr);
        MainWindow = window;
        ASSERT_EQ(InitDisplay(window, &first), DD_OK);
    }

    void TearDown() override {
        ReleaseDisplay();
        if (first) first->Release();
        if (IsWindow(window)) DestroyWindow(window);
        MainWindow = nullptr;
        unsetenv("OCULVIEW_DEBUG_OUTPUT");
        ov::ReopenTrace();
    }

    std::string Copy(const std::string& from, const std::string& name) {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(dir.file(name), std::ios::binary);
        out << in.rdbuf();
        return dir.file(name);
    }

    // Sound pictures of each kind the loader sees, and the catalogue's bad
    // ones that get as far as the decoders without ending the process.
    std::vector<std::string> Pictures() {
        std::vector<std::string> paths;
        ovtest::Image colour = ovtest::CoordinateImage(641, 3);
        ovtest::WriteJpeg(dir.file("colour.jps"), colour);
        paths.push_back(dir.file("colour.jps"));
        ovtest::JpegOptions grey;
        grey.grayscale = true;
        ovtest::WriteJpeg(dir.file("grey.jps"), ovtest::Image(5, 4, 0x808080), grey);
        paths.push_back(dir.file("grey.jps"));
        ovtest::WriteBmp24(dir.file("plain.bmp"), ovtest::Image(7, 5, 0x336699));
        paths.push_back(dir.file("plain.bmp"));
        const std::string seeds = ovtest::SourceDir() + "/tests/fuzz/seeds/bmp/";
        for (const char* seed :
             {"info_8bit_grey_ramp.bmp", "info_rle8.bmp", "info_rle4.bmp", "core_1bit.bmp", "v5_32bit_bitfields.bmp"})
            paths.push_back(Copy(seeds + seed, seed));
        const std::string bad = ovtest::SourceDir() + "/tests/corpus/bad/";
        for (const char* file : {"jpeg_truncated_in_scan.jps", "bmp_rle_run_past_row.bmp", "bmp_truncated_at_1083.bmp",
                                 "bmp_palette_past_depth.bmp", "bmp_bitfields_zero_mask.bmp"})
            paths.push_back(Copy(bad + file, file));
        return paths;
    }

    int LoadAll(const std::vector<std::string>& paths) {
        int loaded = 0;
        for (const std::string& path : paths) {
            IDirectDrawSurface4* surface = DDLoadBitmap(DisplayState.directDraw, path.c_str(), 0, 0);
            if (surface) {
                ++loaded;
                EXPECT_EQ(surface->Release(), 0u) << path;
            }
        }
        return loaded;
    }
};

TEST_F(LoadingFrees, NoGdiObjectOutlivesALoadedOrRefusedPicture) {
    std::vector<std::string> paths = Pictures();
    size_t before = ov::gdi::LiveObjectCount();
    int loaded = LoadAll(paths);
    EXPECT_EQ(ov::gdi::LiveObjectCount(), before);
    // The refused ones are the catalogue's three broken BMPs.
    EXPECT_EQ(loaded, int(paths.size()) - 3);
}

TEST_F(LoadingFrees, LoadingAgainTakesNoMoreHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no C heap statistics; LeakSanitizer checks instead";
#endif
    std::vector<std::string> paths = Pictures();
    // The first rounds grow what lasts: the layer's caches and the object
    // table's buckets settle at the size this many pictures need.
    for (int round = 0; round < 30; ++round) LoadAll(paths);
    size_t before = mallinfo2().uordblks;
    for (int round = 0; round < 10; ++round) LoadAll(paths);
    EXPECT_EQ(mallinfo2().uordblks, before) << "bytes in use after ten more rounds of every picture";
}

}  // namespace
