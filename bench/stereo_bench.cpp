// Composing the stereo pair of a 640 x 480 display into the frame a
// 1920 x 1080 screen shows (1920 x 2205 for frame packing), per mode. A
// frame at 120 Hz (60 per eye for active glasses) has 8.33 ms; the printed
// fraction is the share of that budget one composition takes. Every mode
// is composed once each time the pair changes (frame-sequential output
// composes both of its eyes then, and only shows them at the refreshes),
// so the budget is a generous bound: a picture change need not be
// composed within one refresh at all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/gdi/pixmap.h"
#include "platform/kernel/worker_pool.h"
#include "platform/stereo/stereo.h"

namespace {

using ov::stereo::Mode;

constexpr double kFrameBudgetMs = 1000.0 / 120.0;

struct Pair {
    std::unique_ptr<ov::Pixmap> left = ov::CreatePixmap(640, 480, 16);
    std::unique_ptr<ov::Pixmap> right = ov::CreatePixmap(640, 480, 16);
    std::unique_ptr<ov::Pixmap> out = ov::CreatePixmap(1920, 1080, 32);
    std::unique_ptr<ov::Pixmap> packed = ov::CreatePixmap(1920, 2205, 32);

    Pair() {
        // A photograph-like spread of colours, different in each eye.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                ov::WriteRgb(
                    *left, x, y,
                    uint32_t((x * 7 + y) & 255) << 16 | uint32_t((y * 3) & 255) << 8 | uint32_t((x ^ y) & 255));
                ov::WriteRgb(
                    *right, x, y,
                    uint32_t((x * 5 + 3 * y) & 255) << 16 | uint32_t((x + y) & 255) << 8 | uint32_t((x * y) & 255));
            }
    }
};

Pair& Shared() {
    static Pair pair;
    return pair;
}

void BM_Compose(benchmark::State& state, Mode mode) {
    Pair& pair = Shared();
    ov::stereo::SetEyesSwapped(false);
    std::vector<double> ms;
    // The processor time of all the bands together: the work itself, which
    // a loaded machine does not stretch as it stretches the wall clock.
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ov::Pixmap& out = mode == Mode::FramePacking ? *pair.packed : *pair.out;
        ov::stereo::Compose(mode, *pair.left, *pair.right, out);
        benchmark::DoNotOptimize(out.bits);
        benchmark::ClobberMemory();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double cpu = ms.empty() ? 0.0 : 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC / double(ms.size());
    std::sort(ms.begin(), ms.end());
    const double median = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["of_8.33ms"] = median / kFrameBudgetMs;
    state.counters["cpu_ms"] = cpu;
    std::printf("%-22s median %.3f ms = %.2f of the %.2f ms frame; %.3f ms of processor time\n",
                ov::stereo::ModeName(mode), median, median / kFrameBudgetMs, kFrameBudgetMs, cpu);
}

// At the screen's own resolution each eye arrives as big as the screen,
// 32 bits a pixel, and every pixel of an anaglyph weighs both: on the
// calling thread, and in the bands of the layer's worker pool as the native
// output composes it.
void BM_ScreenSizedAnaglyph(benchmark::State& state, bool banded) {
    static std::unique_ptr<ov::Pixmap> left = ov::CreatePixmap(1920, 1080, 32), right = ov::CreatePixmap(1920, 1080, 32);
    static bool drawn = false;
    if (!drawn) {
        ov::StretchPixmap(*Shared().left, 0, 0, 640, 480, *left, 0, 0, 1920, 1080);
        ov::StretchPixmap(*Shared().right, 0, 0, 640, 480, *right, 0, 0, 1920, 1080);
        drawn = true;
    }
    ov::Pixmap& out = *Shared().out;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (banded)
            ov::RunInBands(out.height, 128, [&](int first, int end) {
                ov::stereo::ComposeRows(Mode::Anaglyph, *left, *right, out, 0, 0, 0, first, end);
            });
        else
            ov::stereo::Compose(Mode::Anaglyph, *left, *right, out);
        benchmark::DoNotOptimize(out.bits);
        benchmark::ClobberMemory();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    std::printf("anaglyph of two 1920 x 1080 eyes, %s: median %.3f ms\n", banded ? "in bands" : "on one thread",
                ms.empty() ? 0.0 : ms[ms.size() / 2]);
}
BENCHMARK_CAPTURE(BM_ScreenSizedAnaglyph, one_thread, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScreenSizedAnaglyph, bands, true)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Compose, anaglyph, Mode::Anaglyph)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, anaglyph_green_magenta, Mode::AnaglyphGreenMagenta)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, anaglyph_amber_blue, Mode::AnaglyphAmberBlue)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, side_by_side, Mode::SideBySide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, half_side_by_side, Mode::HalfSideBySide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, frame_packing, Mode::FramePacking)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, checkerboard, Mode::Checkerboard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compose, frame_sequential, Mode::FrameSequential)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
