/*
 * Zeroes a new pixmap as late as it can, and then just the parts no write has filled. Cover
 * collects the rectangles that writes are about to fill; Settle goes through the rows, zeroes the
 * gaps between those rectangles and drops the list. That happens once: afterwards both return at
 * their first test.
 */
#include "platform/ddraw/deferred_clear.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ov::ddraw {
namespace {

// More separate writes than this are not worth keeping track of: the
// pixmap is cleared where they have not been, and the rest go straight in.
constexpr size_t kMostCovers = 16;

}  // namespace

DeferredClear::DeferredClear(Pixmap* pixels) : pixels_(pixels) {
    if (pixels_->bpp < 8) Settle();
}

void DeferredClear::Cover(const RECT& rect) {
    if (!pending_) return;
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    if (covered_.size() == kMostCovers) {
        // The announced write comes after this, so it simply lands on zeros.
        Settle();
        return;
    }
    covered_.push_back(rect);
}

void DeferredClear::Settle() {
    if (!pending_) return;
    pending_ = false;
    const size_t pixelBytes = size_t(pixels_->bpp / 8);
    const size_t rowBytes = size_t(pixels_->width) * pixelBytes;
    if (covered_.empty()) {
        std::memset(pixels_->bits, 0, pixels_->stride * size_t(pixels_->height));
        return;
    }
    std::pair<LONG, LONG> spans[kMostCovers];
    for (int y = 0; y < pixels_->height; ++y) {
        size_t count = 0;
        for (const RECT& r : covered_)
            if (r.top <= y && y < r.bottom) spans[count++] = {r.left, r.right};
        // Ordered by left edge, so x, the end of what is covered so far, moves rightwards only.
        // With width 10 and spans 6-8 and 0-4, columns 4-5 and 8-9 are zeroed.
        std::sort(spans, spans + count);
        uint8_t* row = pixels_->row(y);
        LONG x = 0;
        for (size_t i = 0; i < count; ++i) {
            if (spans[i].first > x)
                std::memset(row + size_t(x) * pixelBytes, 0, size_t(spans[i].first - x) * pixelBytes);
            x = std::max(x, spans[i].second);
        }
        if (x < pixels_->width) std::memset(row + size_t(x) * pixelBytes, 0, rowBytes - size_t(x) * pixelBytes);
        std::memset(row + rowBytes, 0, pixels_->stride - rowBytes);
    }
    covered_.clear();
    covered_.shrink_to_fit();
}

}  // namespace ov::ddraw
