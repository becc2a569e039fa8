#include "platform/gdi/pixel_heap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/kernel/process_heap.h"

namespace ov::pixel_heap {
namespace {

// A block this large belongs to a picture or a frame (a 640 x 480 surface
// of 16 bits is 600 KiB); smaller ones are glyphs, rows and boxes.
constexpr size_t kPictureBlock = size_t(256) << 10;

// One picture passes through its decoding's two 24-bit blocks, its device
// bitmap and its surface: in a 16-bit mode five times the bitmap. That
// much free heap, for the pictures in hand, is reused by the next picture
// of the same size without page faults; more is memory that no picture
// now needs.
constexpr size_t kBlocksOfAPicture = 5;

struct Recent {
    std::mutex lock;
    // The two latest picture-sized blocks: a picture's bitmap and its
    // surface, or the surface of the one shown and the bitmap of the one
    // being loaded.
    size_t sizes[2] = {0, 0};
    unsigned next = 0;
};

Recent& TheRecent() {
    static Recent* recent = new Recent;  // outlives every static pixmap
    return *recent;
}

std::atomic<int> gOverwriteFill{-1};

void NoteHandedOut(size_t bytes) {
    Recent& recent = TheRecent();
    std::lock_guard<std::mutex> guard(recent.lock);
    recent.sizes[recent.next++ % 2] = bytes;
}

void ReleasePictureBlock(uint8_t* data) {
    std::free(data);
    GiveBackHeapBeyond(KeptBytes());
}

}  // namespace

size_t KeptBytes() {
    Recent& recent = TheRecent();
    std::lock_guard<std::mutex> guard(recent.lock);
    return kBlocksOfAPicture * std::max(recent.sizes[0], recent.sizes[1]);
}

void FillOverwriteBlocksWith(int byte) { gOverwriteFill = byte; }

std::shared_ptr<uint8_t> Allocate(size_t bytes, bool zeroed) {
    if (bytes == 0) bytes = 1;
    // calloc clears only what the heap held before: pages fresh from the
    // system are zero already, so they are touched once, by their writer.
    auto* data = static_cast<uint8_t*>(zeroed ? std::calloc(1, bytes) : std::malloc(bytes));
    if (!data) return nullptr;
    const int fill = gOverwriteFill;
    if (!zeroed && fill >= 0) std::memset(data, fill, bytes);
    const bool picture = bytes >= kPictureBlock;
    if (picture) NoteHandedOut(bytes);
    try {
        if (picture) return std::shared_ptr<uint8_t>(data, ReleasePictureBlock);
        return std::shared_ptr<uint8_t>(data, [](uint8_t* p) { std::free(p); });
    } catch (...) {
        std::free(data);
        return nullptr;
    }
}

}  // namespace ov::pixel_heap
