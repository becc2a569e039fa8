// The two per-pixel row loops of the picture's road, each variant over a
// whole picture on one core, as a share of the bare decoding of that
// picture: the colour swap of the put-rows step (from the JPEG library's one
// row buffer into the picture's store) and the 24-bit to
// RGB565 rows of the device bitmap (from the packed DIB; the layer shares
// these out in bands). A hand-vectorised variant stays only where the plain
// loop's share would put a loading target out of reach.
#include <immintrin.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/photo_fixture.h"
#include "loading/rgb_swap.h"
#include "platform/gdi/pixel_format.h"
#include "support/temp_dir.h"

namespace {

struct Size {
    int width, height;
};
const Size kSizes[] = {{3840, 1080}, {7168, 2016}};
constexpr int kRounds = 15;

struct Rows {
    int width, height;
    size_t stride;
    std::vector<uint8_t> library, rgb;
    std::vector<uint16_t> narrow;
    uint8_t* buffer;  // the library's one row buffer, aligned as its sample rows are
    Rows(int w, int h)
        : width(w),
          height(h),
          stride(size_t(w) * 3),
          library(2 * stride),
          rgb(stride * h),
          narrow(size_t(w) * h),
          buffer(static_cast<uint8_t*>(std::aligned_alloc(64, (stride + 63) / 64 * 64))) {
        for (size_t i = 0; i < library.size(); ++i) library[i] = uint8_t(i * 2654435761u >> 13);
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 40503u >> 7);
    }
    ~Rows() { std::free(buffer); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // The library's colour conversion writes an aligned output row with
    // non-temporal stores, so the swap finds its source in memory, not in
    // the cache; this writes row y's source the same way.
    const uint8_t* Decoded(int y) {
        const uint8_t* from = library.data() + size_t(y % 2) * stride;
        size_t i = 0;
        for (; i + 16 <= stride; i += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(buffer + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        for (; i < stride; ++i) buffer[i] = from[i];
        _mm_sfence();
        return buffer;
    }
};

using SwapVariant = std::function<void(BYTE*, const BYTE*, DWORD)>;
using NarrowVariant = std::function<void(const uint8_t*, uint16_t*, int)>;

void Report(const char* what, const Size& s, const char* variant, const bench::Ratios& r) {
    std::printf("%s %dx%d, %s / bare decode: %.3f median of %d taken in turns, %.3f fastest of them\n", what, s.width,
                s.height, variant, r.median, kRounds, r.fastest);
}

}  // namespace

int main() {
    ovtest::TempDir folder;
    const std::pair<const char*, SwapVariant> swaps[] = {
        {"no swap (the library's stores of the row alone)", [](BYTE*, const BYTE*, DWORD) {}},
        {"plain loop", SwapRgbRowPlain},
        {"SSSE3", [](BYTE* t, const BYTE* s, DWORD w) { SwapRgbRowSsse3(t, s, w); }},
        {"as chosen", SwapRgbRow},
    };
    const std::pair<const char*, NarrowVariant> narrows[] = {
        {"plain loop", ov::pixels::Bgr24RowTo565Plain},
        {"AVX2", [](const uint8_t* s, uint16_t* d, int n) { ov::pixels::Bgr24RowTo565Avx2(s, d, n); }},
        {"as chosen", ov::pixels::Bgr24RowTo565},
    };
    for (const Size& s : kSizes) {
        const std::string path =
            bench::WritePhotoJpeg(folder.file("photo" + std::to_string(s.width) + ".jps"), s.width, s.height);
        Rows rows(s.width, s.height);
        auto decode = [&] { bench::BareDecode(path); };
        for (const auto& [name, swap] : swaps) {
            auto picture = [&] {
                for (int y = 0; y < rows.height; ++y)
                    swap(rows.rgb.data() + size_t(y) * rows.stride, rows.Decoded(y), DWORD(rows.width));
            };
            picture();
            Report("colour swap of the put-rows step", s, name, bench::InterleavedRatios(picture, decode, kRounds));
        }
        for (const auto& [name, narrow] : narrows) {
            auto picture = [&] {
                for (int y = 0; y < rows.height; ++y)
                    narrow(rows.rgb.data() + size_t(y) * rows.stride, rows.narrow.data() + size_t(y) * rows.width,
                           rows.width);
            };
            picture();
            Report("24-bit to RGB565 rows, one core", s, name, bench::InterleavedRatios(picture, decode, kRounds));
        }
    }
    return 0;
}
