#include "platform/gdi/row_bands.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace ov {
namespace {

// More cores than this gain little on memory-bound work, and these
// machines are shared.
constexpr unsigned kMostBands = 4;

}  // namespace

void ForEachRowBand(int rows, int rowsPerBand, const std::function<void(int first, int end)>& work) {
    if (rows <= 0) return;
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned fit = unsigned(std::max(1, rows / std::max(1, rowsPerBand)));
    const unsigned bands = std::min({cores, kMostBands, fit});
    auto first = [&](unsigned i) { return int(int64_t(rows) * i / bands); };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < bands; ++i) {
        try {
            helpers.emplace_back(work, first(i), first(i + 1));
        } catch (const std::system_error&) {
            work(first(i), first(i + 1));
        }
    }
    work(0, first(1));
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace ov
