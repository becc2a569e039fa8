#include "platform/gdi/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdi/pixel_format.h"
#include "platform/kernel/worker_pool.h"

namespace ov {
namespace {

typedef float F4 __attribute__((vector_size(16)));

constexpr double kLobes = 3;
// Output rows filtered together: their source rows are filtered across
// once, into a buffer that stays in the cache.
constexpr int kChunkRows = 16;

double Lanczos(double x) {
    x = std::fabs(x);
    if (x < 1e-9) return 1;
    if (x >= kLobes) return 0;
    const double px = M_PI * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// For each output pixel of [first, end) along one axis: the first source
// index it reads, how many, and their weights.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> offset;  // into weights
    std::vector<float> weights;
};

Taps MakeTaps(int from, int fromEnd, double to, double toEnd, int first, int end) {
    Taps taps;
    const double scale = (fromEnd - from) / (toEnd - to);
    const double stretch = std::max(scale, 1.0);
    const double support = kLobes * stretch;
    for (int i = first; i < end; ++i) {
        const double centre = from + (i + 0.5 - to) * scale;
        int lo = int(std::floor(centre - support));
        int hi = int(std::ceil(centre + support));
        lo = std::max(lo, from);
        hi = std::min(hi, fromEnd - 1);
        if (hi < lo) lo = hi = std::clamp(int(centre), from, fromEnd - 1);
        taps.first.push_back(lo);
        taps.offset.push_back(int(taps.weights.size()));
        double sum = 0;
        std::vector<double> w;
        for (int j = lo; j <= hi; ++j) {
            const double v = Lanczos((j + 0.5 - centre) / stretch);
            w.push_back(v);
            sum += v;
        }
        // Trimmed to the taps that count, so the loops skip the zeros.
        size_t a = 0, b = w.size();
        while (a + 1 < b && w[a] == 0) ++a;
        while (b > a + 1 && w[b - 1] == 0) --b;
        if (sum == 0) sum = 1;
        taps.first.back() = lo + int(a);
        taps.count.push_back(int(b - a));
        for (size_t k = a; k < b; ++k) taps.weights.push_back(float(w[k] / sum));
    }
    return taps;
}

// One source row as floats (B, G, R, 0) for columns [first, end).
void ReadRow(const Pixmap& src, int y, int first, int end, F4* out) {
    const uint8_t* row = src.row(y);
    if (src.bpp == 24) {
        for (int x = first; x < end; ++x) {
            const uint8_t* p = row + size_t(x) * 3;
            out[x - first] = F4{float(p[0]), float(p[1]), float(p[2]), 0.f};
        }
        return;
    }
    for (int x = first; x < end; ++x) {
        const uint32_t rgb =
            src.bpp == 32 ? (reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF) : ReadRgb(src, x, y);
        out[x - first] = F4{float(rgb & 0xFF), float(rgb >> 8 & 0xFF), float(rgb >> 16 & 0xFF), 0.f};
    }
}

uint32_t Pack(F4 v) {
    auto channel = [](float c) { return uint32_t(std::clamp(c + 0.5f, 0.f, 255.f)); };
    return channel(v[2]) << 16 | channel(v[1]) << 8 | channel(v[0]);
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
    const int readFirst = xs.first.front();
    const int readEnd = xs.first.back() + xs.count.back();
    const int chunks = (clip.bottom - clip.top + kChunkRows - 1) / kChunkRows;
    auto sourceRows = [&](int chunk, int* r0, int* r1) {
        const int i0 = chunk * kChunkRows, i1 = std::min(i0 + kChunkRows, clip.bottom - clip.top);
        *r0 = *r1 = ys.first[size_t(i0)];
        for (int i = i0; i < i1; ++i) *r1 = std::max(*r1, ys.first[size_t(i)] + ys.count[size_t(i)]);
    };
    // Each band's buffers are taken here: the workers take nothing from the
    // C heap.
    int mostRows = 0;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        int r0, r1;
        sourceRows(chunk, &r0, &r1);
        mostRows = std::max(mostRows, r1 - r0);
    }
    struct Buffers {
        std::vector<F4> source, across, sum;
    };
    std::vector<Buffers> buffers(size_t(std::min(kMostBands, chunks)));
    for (Buffers& b : buffers) {
        b.source.resize(size_t(readEnd - readFirst));
        b.across.resize(size_t(mostRows) * size_t(columns));
        b.sum.resize(size_t(columns));
    }

    RunInBands(chunks, 1, [&](int band, int firstChunk, int endChunk) {
        std::vector<F4>& source = buffers[size_t(band)].source;
        std::vector<F4>& across = buffers[size_t(band)].across;
        std::vector<F4>& sum = buffers[size_t(band)].sum;
        for (int chunk = firstChunk; chunk < endChunk; ++chunk) {
            const int i0 = chunk * kChunkRows;
            const int i1 = std::min(i0 + kChunkRows, clip.bottom - clip.top);
            int r0, r1;
            sourceRows(chunk, &r0, &r1);
            // Across first: each source row the chunk needs, filtered once.
            for (int r = r0; r < r1; ++r) {
                ReadRow(src, r, readFirst, readEnd, source.data());
                F4* out = across.data() + size_t(r - r0) * size_t(columns);
                for (int k = 0; k < columns; ++k) {
                    const F4* in = source.data() + (xs.first[size_t(k)] - readFirst);
                    const float* w = xs.weights.data() + xs.offset[size_t(k)];
                    F4 acc = {0, 0, 0, 0};
                    for (int t = 0; t < xs.count[size_t(k)]; ++t) acc += in[t] * w[t];
                    out[k] = acc;
                }
            }
            // Then down: whole rows at a time.
            for (int i = i0; i < i1; ++i) {
                const float* w = ys.weights.data() + ys.offset[size_t(i)];
                const F4* in = across.data() + size_t(ys.first[size_t(i)] - r0) * size_t(columns);
                for (int k = 0; k < columns; ++k) sum[size_t(k)] = in[k] * w[0];
                for (int t = 1; t < ys.count[size_t(i)]; ++t) {
                    const F4* row = in + size_t(t) * size_t(columns);
                    for (int k = 0; k < columns; ++k) sum[size_t(k)] += row[k] * w[t];
                }
                uint32_t* out = reinterpret_cast<uint32_t*>(dst.row(clip.top + i)) + clip.left;
                for (int k = 0; k < columns; ++k) out[k] = Pack(sum[size_t(k)]);
            }
        }
    });
}

}  // namespace ov
