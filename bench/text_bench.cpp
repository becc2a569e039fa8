// Drawing one line of text: the F1 name overlay (yellow on a blue band on
// the 640 x 480 RGB565 front surface) and the no-picture text. The baseline
// is filling the same cell, the least an opaque line can cost; the printed
// ratio is how much the glyphs add. Glyphs are rendered once per font and
// kept, so the first line pays for FreeType and every later one does not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/pixmap.h"
#include "platform/gdi/text.h"

namespace {

const std::string kName = "C:\\Users\\Someone\\Pictures\\Stereo\\holiday-2026-lake-view-0042.jps";

double Median(std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0.0 : ms[ms.size() / 2];
}

double g_fillMedian = 0;

void BM_FillCell(benchmark::State& state) {
    auto surface = ov::CreatePixmap(640, 480, 16);
    const ov::text::Font* font = ov::text::DefaultFont();
    const RECT cell{0, 0, ov::text::TextWidth(font, kName), ov::text::LineHeight(font)};
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ov::FillPixmap(*surface, cell, 0x0000FF);
        benchmark::ClobberMemory();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    g_fillMedian = Median(ms);
    state.counters["median_ms"] = g_fillMedian;
}

void BM_Overlay(benchmark::State& state, bool opaque) {
    auto surface = ov::CreatePixmap(640, 480, 16);
    const ov::text::Font* font = ov::text::DefaultFont();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ov::text::DrawTextLine(*surface, 0, 0, kName, font, 0xFFFF00, opaque, 0x0000FF);
        benchmark::ClobberMemory();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double median = Median(ms);
    state.counters["median_ms"] = median;
    if (g_fillMedian > 0)
        std::printf("%s line of %zu characters: median %.4f ms = %.1f x filling its cell\n",
                    opaque ? "opaque" : "transparent", kName.size(), median, median / g_fillMedian);
}

BENCHMARK(BM_FillCell);
BENCHMARK_CAPTURE(BM_Overlay, opaque, true);
BENCHMARK_CAPTURE(BM_Overlay, transparent, false);

}  // namespace

BENCHMARK_MAIN();
