#include "platform/gdi/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gdi/pixel_format.h"
#include "platform/gdi/resample_rows.h"
#include "platform/kernel/worker_pool.h"

namespace ov {
namespace {
constexpr double kLobes = 3;
// Output rows filtered together: their source rows are filtered across
// once, into a buffer that stays in the cache.
constexpr int kChunkRows = 8;

double Lanczos(double x) {
    x = std::fabs(x);
    if (x < 1e-9) return 1;
    if (x >= kLobes) return 0;
    const double px = M_PI * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// Catmull-Rom: as sharp as Lanczos when enlarging, with four taps instead
// of six.
double Cubic(double x) {
    x = std::fabs(x);
    if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
    if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
    return 0;
}

// For each output pixel of [first, end) along one axis: the first source
// index it reads and the weights of the `taps` indexes from there, the
// same number for every pixel (zeros where a pixel needs fewer), so that
// the inner loops run a fixed count.
struct Taps {
    int taps = 1;
    std::vector<int> first;
    std::vector<float> weights;  // taps a pixel
};

Taps MakeTaps(int from, int fromEnd, double to, double toEnd, int first, int end) {
    const double scale = (fromEnd - from) / (toEnd - to);
    const bool shrinking = scale > 1;
    const double stretch = std::max(scale, 1.0);
    const double support = shrinking ? kLobes * stretch : 2;
    struct One {
        int first;
        std::vector<double> w;
    };
    std::vector<One> all;
    int taps = 1;
    for (int i = first; i < end; ++i) {
        const double centre = from + (i + 0.5 - to) * scale;
        int lo = std::max(int(std::floor(centre - support)), from);
        int hi = std::min(int(std::ceil(centre + support)), fromEnd - 1);
        if (hi < lo) lo = hi = std::clamp(int(centre), from, fromEnd - 1);
        One one{lo, {}};
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double x = (j + 0.5 - centre) / stretch;
            one.w.push_back(shrinking ? Lanczos(x) : Cubic(x));
            sum += one.w.back();
        }
        for (double& w : one.w) w /= sum != 0 ? sum : 1;
        // Trimmed to the taps that count.
        while (one.w.size() > 1 && one.w.front() == 0) {
            one.w.erase(one.w.begin());
            ++one.first;
        }
        while (one.w.size() > 1 && one.w.back() == 0) one.w.pop_back();
        taps = std::max(taps, int(one.w.size()));
        all.push_back(std::move(one));
    }
    Taps result;
    result.taps = taps = std::min(taps, fromEnd - from);
    for (One& one : all) {
        // Kept inside the source by moving the start back, zeros in front.
        const int start = std::max(from, std::min(one.first, fromEnd - taps));
        result.first.push_back(start);
        for (int t = 0; t < taps; ++t) {
            const int j = start + t - one.first;
            result.weights.push_back(j >= 0 && j < int(one.w.size()) ? float(one.w[size_t(j)]) : 0.f);
        }
    }
    return result;
}

// The source rows [first, end) that output rows [i0, i1) read. The first
// row of each rises with the output row but for a step back where a
// zero weight was trimmed off.
std::pair<int, int> SourceRows(const Taps& ys, int i0, int i1) {
    const auto [low, high] = std::minmax_element(ys.first.begin() + i0, ys.first.begin() + i1);
    return {*low, *high + ys.taps};
}

// One source row as floats (B, G, R, 0 a pixel) for columns [first, end).
void ReadRow(const Pixmap& src, int y, int first, int end, float* out) {
    const uint8_t* row = src.row(y);
    if (src.bpp == 24) {
        resample::Bgr24ToFloats(row + size_t(first) * 3, end - first, out);
        return;
    }
    for (int x = first; x < end; ++x, out += 4) {
        const uint32_t rgb =
            src.bpp == 32 ? (reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF) : ReadRgb(src, x, y);
        out[0] = float(rgb & 0xFF);
        out[1] = float(rgb >> 8 & 0xFF);
        out[2] = float(rgb >> 16 & 0xFF);
        out[3] = 0;
    }
}

bool Whole(double v) { return std::fabs(v - std::round(v)) < 1e-9; }

void Copy(const Pixmap& src, const RECT& from, Pixmap& dst, int dx, int dy, const RECT& clip) {
    for (int y = clip.top; y < clip.bottom; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(dst.row(y));
        const int sy = from.top + (y - dy);
        const uint8_t* row = src.row(sy);
        for (int x = clip.left; x < clip.right; ++x) {
            const int sx = from.left + (x - dx);
            if (src.bpp == 24) {
                const uint8_t* p = row + size_t(sx) * 3;
                out[x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            } else {
                out[x] = ReadRgb(src, sx, sy);
            }
        }
    }
}

}  // namespace

void Resample(const Pixmap& src, const RECT& from, Pixmap& dst, const Span& to, const RECT& clipIn) {
    if (!src.bits || !dst.bits || dst.bpp != 32 || from.right <= from.left || from.bottom <= from.top ||
        to.width() <= 0 || to.height() <= 0)
        return;
    const RECT clip{std::max<LONG>({clipIn.left, 0, LONG(std::floor(to.left))}),
                    std::max<LONG>({clipIn.top, 0, LONG(std::floor(to.top))}),
                    std::min<LONG>({clipIn.right, dst.width, LONG(std::ceil(to.right))}),
                    std::min<LONG>({clipIn.bottom, dst.height, LONG(std::ceil(to.bottom))})};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    const int fw = from.right - from.left, fh = from.bottom - from.top;
    if (Whole(to.left) && Whole(to.top) && std::fabs(to.width() - fw) < 1e-9 && std::fabs(to.height() - fh) < 1e-9) {
        Copy(src, from, dst, int(std::lround(to.left)), int(std::lround(to.top)), clip);
        return;
    }
    const Taps xs = MakeTaps(from.left, from.right, to.left, to.right, clip.left, clip.right);
    const Taps ys = MakeTaps(from.top, from.bottom, to.top, to.bottom, clip.top, clip.bottom);
    const int columns = clip.right - clip.left;
    const int rows = clip.bottom - clip.top;
    const int readFirst = *std::min_element(xs.first.begin(), xs.first.end());
    const int readEnd = *std::max_element(xs.first.begin(), xs.first.end()) + xs.taps;
    std::vector<int> firstRead(xs.first.size());
    for (size_t k = 0; k < firstRead.size(); ++k) firstRead[k] = xs.first[k] - readFirst;
    const int chunks = (rows + kChunkRows - 1) / kChunkRows;
    int chunkSpan = 0;
    for (int c = 0; c < chunks; ++c) {
        const int i0 = c * kChunkRows, i1 = std::min(i0 + kChunkRows, rows);
        chunkSpan = std::max(chunkSpan, SourceRows(ys, i0, i1).second - SourceRows(ys, i0, i1).first);
    }

    // Each band's buffers are taken here: the workers take nothing from the
    // C heap.
    struct Scratch {
        std::vector<float> source, across;
        std::vector<const float*> rows;
    };
    std::vector<Scratch> scratch(static_cast<size_t>(std::min(kMostBands, chunks)));
    for (Scratch& one : scratch) {
        one.source.resize(size_t(readEnd - readFirst) * 4);
        one.across.resize(size_t(chunkSpan) * size_t(columns) * 4);
        one.rows.resize(size_t(ys.taps));
    }
    RunInBands(chunks, 1, [&](int band, int firstChunk, int endChunk) {
        Scratch& own = scratch[size_t(band)];
        for (int chunk = firstChunk; chunk < endChunk; ++chunk) {
            const int i0 = chunk * kChunkRows, i1 = std::min(i0 + kChunkRows, rows);
            const auto [r0, r1] = SourceRows(ys, i0, i1);
            // Across first: each source row the chunk needs, filtered once.
            for (int r = r0; r < r1; ++r) {
                ReadRow(src, r, readFirst, readEnd, own.source.data());
                resample::FilterAcross(own.source.data(), firstRead.data(), xs.weights.data(), xs.taps, columns,
                                       own.across.data() + size_t(r - r0) * size_t(columns) * 4);
            }
            // Then down, a whole row at a time.
            for (int i = i0; i < i1; ++i) {
                for (int t = 0; t < ys.taps; ++t)
                    own.rows[size_t(t)] =
                        own.across.data() + size_t(ys.first[size_t(i)] + t - r0) * size_t(columns) * 4;
                resample::FilterDown(own.rows.data(), ys.weights.data() + size_t(i) * size_t(ys.taps), ys.taps, columns,
                                     reinterpret_cast<uint32_t*>(dst.row(clip.top + i)) + clip.left);
            }
        }
    });
}

}  // namespace ov
