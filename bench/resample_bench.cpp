// The screen's own resolution: both eyes of a 7168 x 2016 picture (two
// 3584 x 2016 eyes) resampled onto a 3840 x 2160 output, and a stereo
// camera's 3648 x 2736 eye onto 1920 x 1080. The target is 15 ms for the
// first on four cores. The quality rows print the PSNR of a 3648 x 2736 eye
// shrunk onto 1920 x 1080 against ImageMagick's -resize of the same eye
// (target 35 dB). Where pixman is found, its separable convolution does the
// first job beside ours, on one core and in bands on the same worker pool.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifdef OCULVIEW_HAVE_PIXMAN
#include <pixman.h>
#endif

#include "bench/run_quietly.h"
#include "platform/gdi/pixel_heap.h"
#include "platform/gdi/pixmap.h"
#include "platform/gdi/resample.h"
#include "platform/kernel/worker_pool.h"
#include "support/image.h"
#include "support/temp_dir.h"

namespace {

// Builds a repeatable 24-bit test eye from smooth waves in the first byte, a left-to-right ramp in
// the second and a fine checker with noise in the third. The formulas stay within a byte: 28 to
// 228, 0 to 254 and 50 to 230. The seed shifts the wave, and an odd one also swaps the checker's
// squares, so seeds 0 and 9 give clearly different eyes.
std::unique_ptr<ov::Pixmap> Photo(int width, int height, int seed) {
    std::unique_ptr<ov::Pixmap> p = ov::CreatePixmap(width, height, 24);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = p->row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uint8_t(128 + 100 * std::sin((x + seed) * 0.013) * std::cos(y * 0.021));
            row[3 * x + 1] = uint8_t((x * 255) / width);
            row[3 * x + 2] = uint8_t(((x / 5 + y / 3 + seed) % 2) * 150 + 50 + (x * y) % 31);
        }
    }
    return p;
}

void BM_BothEyes7168x2016To3840x2160(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles on an
    // iteration count, and the pictures should be built only once.
    static std::unique_ptr<ov::Pixmap> left = Photo(3584, 2016, 0), right = Photo(3584, 2016, 9);
    static std::unique_ptr<ov::Pixmap> out = ov::CreatePixmap(3840, 2160, 32);
    // 3584:2016 and 3840:2160 are both 16:9, so each eye fills the output, enlarged by about 1.07.
    // The second eye overwrites the first; only the time counts here.
    const ov::Span to{0, 0, 3840, 2160};
    const RECT whole{0, 0, 3840, 2160};
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ov::Resample(*left, RECT{0, 0, 3584, 2016}, *out, to, whole);
        ov::Resample(*right, RECT{0, 0, 3584, 2016}, *out, to, whole);
        // Keeps the fastest pair of eyes, which a busy machine disturbs less than the mean the
        // library prints.
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["best_ms"] = best;
    state.counters["target_ms"] = 15;
}
// Wall time is what matters, since the main thread's CPU time would miss work done on pool
// threads.
BENCHMARK(BM_BothEyes7168x2016To3840x2160)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_CameraEye3648x2736To1920x1080(benchmark::State& state) {
    static std::unique_ptr<ov::Pixmap> eye = Photo(3648, 2736, 3);
    static std::unique_ptr<ov::Pixmap> out = ov::CreatePixmap(1920, 1080, 32);
    // The 4:3 eye at full height is 1080 * 4 / 3 = 1440 wide, so it is centred from 240 to 1680,
    // leaving 240 columns on either side.
    for (auto _ : state)
        ov::Resample(*eye, RECT{0, 0, 3648, 2736}, *out, ov::Span{240, 0, 1680, 1080}, RECT{0, 0, 1920, 1080});
}
BENCHMARK(BM_CameraEye3648x2736To1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef OCULVIEW_HAVE_PIXMAN
// The same eyes through pixman: Catmull-Rom reconstruction sampled at each
// pixel, as ours when enlarging.
void PixmanBothEyes(benchmark::State& state, bool banded) {
    static std::unique_ptr<ov::Pixmap> eyes[2] = {ov::CreatePixmap(3584, 2016, 32), ov::CreatePixmap(3584, 2016, 32)};
    static std::unique_ptr<ov::Pixmap> out = ov::CreatePixmap(3840, 2160, 32);
    for (int e = 0; e < 2; ++e) {
        std::unique_ptr<ov::Pixmap> photo = Photo(3584, 2016, e * 9);
        // A one-to-one stretch that only changes the depth, as the pixman images below are
        // declared with 32 bits a pixel.
        ov::StretchPixmap(*photo, 0, 0, 3584, 2016, *eyes[e], 0, 0, 3584, 2016);
    }
    // Pixman's transform maps target to source, so the scale is the source step per target pixel,
    // 0.933 here, and not the enlargement.
    const double sx = 3584.0 / 3840, sy = 2016.0 / 2160;
    int n = 0;
    // The cubic kernel rebuilds the source and the impulse adds no further smoothing. The last two
    // arguments are bits, giving 16 sub-pixel positions on each axis.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC,
        PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, 4, 4);
    pixman_image_t* sources[2];
    for (int e = 0; e < 2; ++e) {
        // Pixman borrows these pixels and takes the stride in bytes; the pixmaps must outlive the
        // images.
        sources[e] = pixman_image_create_bits(PIXMAN_x8r8g8b8, 3584, 2016, reinterpret_cast<uint32_t*>(eyes[e]->bits),
                                              int(eyes[e]->stride));
        pixman_transform_t transform;
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
        pixman_image_set_transform(sources[e], &transform);
        // Pixman copies the transform and the filter values, so the local transform may go out of
        // scope and one params array serves both eyes.
        pixman_image_set_filter(sources[e], PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    }
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, 3840, 2160, reinterpret_cast<uint32_t*>(out->bits), int(out->stride));
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (pixman_image_t* source : sources) {
            // Source coordinates are given before the transform, in target pixels, so the same
            // first row is passed for both sides. Row 64 of the target then reads around source
            // row 60.
            auto band = [&](int first, int end) {
                pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, first, 0, 0, 0, first, 3840,
                                         end - first);
            };
            if (banded)
                ov::RunInBands(2160, 64, band);
            else
                band(0, 2160);
        }
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["best_ms"] = best;
    for (pixman_image_t* source : sources) pixman_image_unref(source);
    pixman_image_unref(target);
    free(params);
}
BENCHMARK_CAPTURE(PixmanBothEyes, one_core, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PixmanBothEyes, worker_pool, true)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// Against ImageMagick: the eye written as a 24-bit BMP, resized by
// `convert -resize 1440x1080!`, and compared with ours.
void BM_QualityAgainstImageMagick(benchmark::State& state) {
    ovtest::TempDir dir;
    std::unique_ptr<ov::Pixmap> eye = Photo(3648, 2736, 5);
    ovtest::Image source(3648, 2736);
    for (int y = 0; y < 2736; ++y)
        for (int x = 0; x < 3648; ++x) {
            // Pixels are stored blue, green, red; bytes 10, 20, 30 become 0x1E140A.
            const uint8_t* p = eye->row(y) + 3 * x;
            source.set(x, y, uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
        }
    ovtest::WriteBmp24(dir.file("eye.bmp"), source);
    const std::vector<std::string> command = {"convert", dir.file("eye.bmp"), "-resize", "1440x1080!",
                                              dir.file("magick.png")};
    double psnr = 0;
    for (auto _ : state) {
        // The timed loop includes the convert process, reading the PNG and the comparison, so this
        // row's result is psnr_db and not its time.
        if (bench::RunQuietly(command) != 0) {
            state.SkipWithError("convert failed");
            return;
        }
        ovtest::Image magick;
        if (!ovtest::ReadPng(dir.file("magick.png"), &magick)) {
            state.SkipWithError("no PNG from convert");
            return;
        }
        std::unique_ptr<ov::Pixmap> out = ov::CreatePixmap(1440, 1080, 32);
        // Both shapes are 4:3, so the eye fills the output without side strips and every pixel can
        // be compared.
        ov::Resample(*eye, RECT{0, 0, 3648, 2736}, *out, ov::Span{0, 0, 1440, 1080}, RECT{0, 0, 1440, 1080});
        double sum = 0;
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1440; ++x) {
                const uint32_t a = ov::ReadRgb(*out, x, y), b = magick.at(x, y);
                for (int s = 0; s < 24; s += 8) {
                    const double d = double((a >> s) & 255) - double((b >> s) & 255);
                    sum += d * d;
                }
            }
        // The mean squared error is taken over all three channels of every pixel. An error of
        // about 20.6 gives 65025 / 20.6, or 35 dB; identical pictures would give infinity.
        psnr = 10 * std::log10(255.0 * 255.0 / (sum / (1440.0 * 1080 * 3)));
    }
    state.counters["psnr_db"] = psnr;
    state.counters["target_db"] = 35;
}
BENCHMARK(BM_QualityAgainstImageMagick)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
