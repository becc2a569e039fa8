#include "platform/gdi/pixel_heap.h"

#include "platform/kernel/page_blocks.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace ov::pixel_heap {
namespace {

std::atomic<int> gOverwriteFill{-1};

// A block this large that is written whole at once (the display's two
// 640 x 480 surfaces, 600 KiB each) costs less put in place in one call
// than faulted in a page at a time as it is written: 300 of the 410 page
// faults of a headless start with a tiny picture, which took 2.42 times an
// empty program's start against 2.29.
constexpr size_t kPutInPlaceAtOnce = size_t(256) << 10;

// Where the owner cannot be made, shared_ptr releases the block itself.
std::shared_ptr<uint8_t> Own(uint8_t* data, void (*release)(uint8_t*, size_t), size_t bytes) {
    try {
        return std::shared_ptr<uint8_t>(data, [release, bytes](uint8_t* p) { release(p, bytes); });
    } catch (...) {
        return nullptr;
    }
}

void GiveBack(uint8_t* data, size_t bytes) { page_blocks::Give(data, bytes); }
void Free(uint8_t* data, size_t) { std::free(data); }

}  // namespace

void FillOverwriteBlocksWith(int byte) { gOverwriteFill = byte; }

std::shared_ptr<uint8_t> Allocate(size_t bytes, Use use) {
    if (bytes == 0) bytes = 1;
    uint8_t* data;
    std::shared_ptr<uint8_t> block;
    if (bytes >= page_blocks::kLeast || (use == Use::WrittenSoon && bytes >= kPutInPlaceAtOnce)) {
        data = static_cast<uint8_t*>(page_blocks::Take(bytes, use != Use::Overwritten, use == Use::WrittenSoon));
        if (!data) return nullptr;
        block = Own(data, GiveBack, bytes);
    } else {
        data = static_cast<uint8_t*>(use == Use::Overwritten ? std::malloc(bytes) : std::calloc(1, bytes));
        if (!data) return nullptr;
        block = Own(data, Free, bytes);
    }
    const int fill = gOverwriteFill;
    if (block && use == Use::Overwritten && fill >= 0) std::memset(data, fill, bytes);
    return block;
}

}  // namespace ov::pixel_heap
