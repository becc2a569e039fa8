// The GDI half of loading one stereo picture: CreateDIBitmap of a 3840 x
// 1080 24-bit DIB into the 16-bit display format, as DibToBitmap does it,
// against decoding the same picture from JPEG in the same run (the ratio
// printed; the target is at most 0.15). Also the stretch that presents one
// eye, 1920 x 1080 RGB565 onto a 640 x 480 RGB565 surface, and a same-size
// copy.
#include <benchmark/benchmark.h>

#include "baseline_ratio.h"
#include <jpeglib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/display_mode.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pixmap.h"
#include "platform/win32.h"
#include "support/image.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 1080;

// A picture with smooth areas and detail, so that the JPEG is neither
// trivial nor noise.
ovtest::Image Picture() {
    ovtest::Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t r = uint32_t(x * 255 / kWidth), g = uint32_t(y * 255 / kHeight);
            uint32_t b = uint32_t(((x / 16) ^ (y / 16)) & 1 ? 200 : 40) + uint32_t((x * 7 + y * 13) % 17);
            image.set(x, y, r << 16 | g << 8 | b);
        }
    return image;
}

// Encoded on the first call and kept, so a caller that fetches it before its timing loop leaves
// the encoding out of the measurement.
const std::string& Jpeg() {
    static std::string bytes = ovtest::WriteJpeg("", Picture());
    return bytes;
}

// A packed DIB's header and bottom-up rows, as the JPS decoder leaves them.
struct Dib {
    BITMAPINFOHEADER header{};
    std::vector<uint8_t> bits;
    // Fields not set here stay zero from the initializer, which for biCompression means BI_RGB,
    // uncompressed.
    Dib() {
        header.biSize = sizeof header;
        header.biWidth = kWidth;
        header.biHeight = kHeight;
        header.biPlanes = 1;
        header.biBitCount = 24;
        // DIB rows are padded to a multiple of 4 bytes. Here 3840 * 3 = 11520 already is one, so
        // no padding is added and the block is 11520 * 1080 = 12441600 bytes.
        size_t stride = (size_t(kWidth) * 3 + 3) / 4 * 4;
        bits.resize(stride * kHeight);
        ovtest::Image image = Picture();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint32_t c = image.at(x, y);
                // A positive biHeight means the bottom row is stored first, so picture row 0 lands
                // in stored row 1079. The three writes below turn 0xRRGGBB into the blue, green,
                // red byte order of a 24-bit DIB.
                uint8_t* p = &bits[size_t(kHeight - 1 - y) * stride + size_t(x) * 3];
                p[0] = uint8_t(c);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c >> 16);
            }
    }
};

void BM_JpegDecode(benchmark::State& state) {
    const std::string& jpeg = Jpeg();
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr error;
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // The library advances output_scanline itself. Each row overwrites the last one, but all
        // must be read before jpeg_finish_decompress, which treats missing rows as an error.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(row.data());
    }
}

void BM_DibToBitmap565(benchmark::State& state) {
    // Static because the library may call this function several times while it settles on an
    // iteration count; the picture is then built only once, outside the timed loop.
    static Dib dib;
    // The 16-bit mode has to be in place before GetDC, since the bitmap takes its format from the
    // screen. It is cleared after the loop so that later benchmarks do not inherit it.
    ov::SetDisplayModeState(640, 480, 16);
    for (auto _ : state) {
        HDC screen = GetDC(nullptr);
        // The bare header can stand in for a BITMAPINFO because a 24-bit DIB has no colour table
        // after it.
        HBITMAP bitmap = CreateDIBitmap(screen, &dib.header, CBM_INIT, dib.bits.data(),
                                        reinterpret_cast<const BITMAPINFO*>(&dib.header), DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        if (!bitmap) state.SkipWithError("CreateDIBitmap failed");
        benchmark::DoNotOptimize(ov::gdi::BitmapPixels(bitmap));
        DeleteObject(bitmap);
    }
    ov::ClearDisplayModeState();
}

std::unique_ptr<ov::Pixmap> Eye() {
    auto eye = ov::CreatePixmap(1920, 1080, 16);
    for (int y = 0; y < eye->height; ++y)
        for (int x = 0; x < eye->width; ++x) ov::WriteRgb(*eye, x, y, uint32_t(x * 131 + y * 977));
    return eye;
}

void BM_Stretch565To640x480(benchmark::State& state) {
    auto eye = Eye();
    auto surface = ov::CreatePixmap(640, 480, 16);
    for (auto _ : state) {
        // The columns shrink by exactly 3 to 1 but the rows by 2.25 to 1, so the source row step
        // is not a whole number.
        ov::StretchPixmap(*eye, 0, 0, 1920, 1080, *surface, 0, 0, 640, 480);
        benchmark::DoNotOptimize(surface->bits);
    }
}

void BM_Copy565SameSize(benchmark::State& state) {
    auto eye = Eye();
    auto copy = ov::CreatePixmap(1920, 1080, 16);
    for (auto _ : state) {
        ov::StretchPixmap(*eye, 0, 0, 1920, 1080, *copy, 0, 0, 1920, 1080);
        benchmark::DoNotOptimize(copy->bits);
    }
}

}  // namespace

BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond);
// Registered after the decode because the reporter prints a ratio only once it has a baseline
// time. Both need the same unit: the reporter divides times already scaled to each run's unit.
BENCHMARK(BM_DibToBitmap565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stretch565To640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy565SameSize)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Names are matched by substring, so the stretch and copy runs, which hold neither text, get
    // no ratio line.
    bench::BaselineRatioReporter reporter("JpegDecode", "DibToBitmap",
                                          "the JPEG decode of the same " + std::to_string(kWidth) + "x" +
                                              std::to_string(kHeight) + " picture (target <= 0.15)",
                                          "%.3f");
    return bench::RunBenchmarks(argc, argv, reporter);
}
