// The two per-pixel row loops of the picture's road, each variant over a
// whole picture on one core, as a share of the bare decoding of that
// picture: the colour swap of the put-rows step (from the JPEG library's one
// row buffer, warm in the cache, into the picture's store) and the 24-bit to
// RGB565 rows of the device bitmap (from the packed DIB; the layer shares
// these out in bands). A hand-vectorised variant stays only where the plain
// loop's share would put a loading target out of reach.
#include <cstdint>
#include <cstdio>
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
    Rows(int w, int h)
        : width(w), height(h), stride(size_t(w) * 3), library(2 * stride), rgb(stride * h), narrow(size_t(w) * h) {
        for (size_t i = 0; i < library.size(); ++i) library[i] = uint8_t(i * 2654435761u >> 13);
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 40503u >> 7);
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
        {"plain loop", SwapRgbRowPlain},
        {"SSSE3", [](BYTE* t, const BYTE* s, DWORD w) { SwapRgbRowSsse3(t, s, w); }},
        {"AVX-512", [](BYTE* t, const BYTE* s, DWORD w) { SwapRgbRowAvx512(t, s, w); }},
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
                    swap(rows.rgb.data() + size_t(y) * rows.stride, rows.library.data() + size_t(y % 2) * rows.stride,
                         DWORD(rows.width));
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
