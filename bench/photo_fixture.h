// Photograph-like JPS fixtures for the picture benchmarks: smooth gradients
// with sensor-like noise, written by libjpeg at quality 90 with 4:2:0
// chroma, and the bare decoding loop the viewer's loading is measured against.
#ifndef BENCH_PHOTO_FIXTURE_H
#define BENCH_PHOTO_FIXTURE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "support/image.h"

namespace bench {

inline std::string WritePhotoJpeg(const std::string& path, int width, int height) {
    ovtest::Image image(width, height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int noise = int((seed >> 24) % 25) - 12;
            double fx = x / double(width), fy = y / double(height);
            int r = int(128 + 90 * std::sin(6.0 * fx + 2.0 * fy)) + noise;
            int g = int(128 + 80 * std::cos(4.0 * fy - 3.0 * fx)) + noise;
            int b = int(110 + 70 * std::sin(9.0 * fx * fy + 1.0)) + noise;
            auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            image.set(x, y, clamp(r) << 16 | clamp(g) << 8 | clamp(b));
        }
    }
    ovtest::JpegOptions options;
    options.quality = 90;
    options.subsample420 = true;
    ovtest::WriteJpeg(path, image, options);
    return path;
}

// What any viewer must at least spend: the library's own decoding, one row
// at a time into one buffer.
inline void BareDecode(const std::string& path) {
    jpeg_decompress_struct decoder;
    jpeg_error_mgr errors;
    decoder.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decoder);
    FILE* stream = fopen(path.c_str(), "rb");
    jpeg_stdio_src(&decoder, stream);
    jpeg_read_header(&decoder, TRUE);
    jpeg_start_decompress(&decoder);
    JSAMPARRAY row = (*decoder.mem->alloc_sarray)((j_common_ptr)&decoder, JPOOL_IMAGE,
                                                  decoder.output_width * decoder.output_components, 1);
    while (decoder.output_scanline < decoder.output_height) jpeg_read_scanlines(&decoder, row, 1);
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    fclose(stream);
}

// Keeps the fastest repetition of every benchmark: on a shared machine it is
// the one least disturbed by other work.
class FastestRunReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal: piped into a file or a script, a colour code
    // left at the start of the next printed line would hide it from a search.
    FastestRunReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> realTime;  // ns per iteration, by "function/arg"
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            double t = run.GetAdjustedRealTime();
            std::string name = run.run_name.function_name + "/" + run.run_name.args;
            auto it = realTime.find(name);
            if (it == realTime.end() || t < it->second) realTime[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Ratio of two benchmarks' fastest runs; negative when one is missing.
    double ratio(const std::string& measured, const std::string& baseline) const {
        auto a = realTime.find(measured), b = realTime.find(baseline);
        if (a == realTime.end() || b == realTime.end()) return -1;
        return a->second / b->second;
    }
};

// Two estimates from `rounds` timings of each piece of work, taken in turns
// so that both see the same machine (on a shared machine the load changes
// from one second to the next): the fastest of each over each other, and the
// median of the ratios of the runs taken side by side. Which of the two goes
// first changes every round: the second of a pair inherits the caches and
// the dirty memory the first left behind, and neither should always get it.
struct Ratios {
    double fastest;
    double median;
};

inline Ratios InterleavedRatios(const std::function<void()>& measured, const std::function<void()>& baseline,
                                int rounds) {
    auto time = [](const std::function<void()>& work) {
        auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double best = 1e30, bestBaseline = 1e30;
    std::vector<double> pairs;
    for (int i = 0; i < rounds; ++i) {
        double base, took;
        if (i % 2 == 0) {
            base = time(baseline);
            took = time(measured);
        } else {
            took = time(measured);
            base = time(baseline);
        }
        bestBaseline = std::min(bestBaseline, base);
        best = std::min(best, took);
        pairs.push_back(took / base);
    }
    std::sort(pairs.begin(), pairs.end());
    size_t n = pairs.size();
    double median = n % 2 ? pairs[n / 2] : (pairs[n / 2 - 1] + pairs[n / 2]) / 2;
    return Ratios{best / bestBaseline, median};
}

inline double InterleavedRatio(const std::function<void()>& measured, const std::function<void()>& baseline,
                               int rounds) {
    return InterleavedRatios(measured, baseline, rounds).fastest;
}

inline long StatusKiB(const char* field) {
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long value = -1;
    size_t length = strlen(field);
    while (status && fgets(line, sizeof line, status))
        if (strncmp(line, field, length) == 0 && line[length] == ':') value = atol(line + length + 1);
    if (status) fclose(status);
    return value;
}

// Resets the peak resident size to the present one, so that the next peak
// belongs to what follows.
inline void ResetPeakRss() {
    FILE* clear = fopen("/proc/self/clear_refs", "w");
    if (clear) {
        fputs("5", clear);
        fclose(clear);
    }
}

// Runs this program again with one argument and returns what it printed.
inline std::string RunSelf(const char* self, const std::string& argument) {
    int ends[2];
    if (pipe(ends) != 0) return std::string();
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        execl(self, self, argument.c_str(), (char*)NULL);
        _exit(127);
    }
    close(ends[1]);
    std::string output;
    char buffer[256];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
    close(ends[0]);
    waitpid(pid, NULL, 0);
    return output;
}

}  // namespace bench

#endif
