// A `screen` capture of a 1920 x 1080 desktop: drawing the screen and
// writing it as a PNG. Scenario tests take several captures a run, so this
// bounds what captures add to the test time. The baseline is the pixel
// conversion alone (32-bit pixels to packed RGB), which any capture needs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/device/headless/headless_device.h"
#include "platform/device/png_writer.h"
#include "platform/device/frame_render.h"
#include "platform/gdi/pixmap.h"
#include "platform/user/screen_frame.h"

namespace {

double Median(std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0.0 : ms[ms.size() / 2];
}

double g_convertMedian = 0;

std::string TempPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/oculview-capture-bench-" + std::to_string(getpid()) + ".png";
}

void BM_ConvertOnly(benchmark::State& state) {
    ov::HeadlessDevice device(1920, 1080);
    ov::SetDeviceForTesting(&device);
    auto screen = ov::screen::RenderScreen(*ov::user::BuildFrame());
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<uint8_t> rgb = ov::ToRgb24(*screen);
        benchmark::DoNotOptimize(rgb.data());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    g_convertMedian = Median(ms);
    state.counters["median_ms"] = g_convertMedian;
    ov::SetDeviceForTesting(nullptr);
}

void BM_ScreenCapture(benchmark::State& state) {
    ov::HeadlessDevice device(1920, 1080);
    ov::SetDeviceForTesting(&device);
    const std::string path = TempPath();
    const auto frame = ov::user::BuildFrame();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        if (!ov::CaptureScreen(frame.get(), path, &error)) state.SkipWithError(error.c_str());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::remove(path.c_str());
    const double median = Median(ms);
    state.counters["median_ms"] = median;
    if (g_convertMedian > 0)
        std::printf("1920 x 1080 screen capture: median %.2f ms = %.1f x the pixel conversion alone\n", median,
                    median / g_convertMedian);
    ov::SetDeviceForTesting(nullptr);
}

BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenCapture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
