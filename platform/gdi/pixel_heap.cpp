#include "platform/gdi/pixel_heap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/process_heap.h"

namespace ov::pixel_heap {
namespace {

// A block this large belongs to a picture or a frame (a 640 x 480 surface
// of 16 bits is 600 KiB); smaller ones are glyphs, rows and boxes.
constexpr size_t kPictureBlock = size_t(256) << 10;

// Small blocks freed around a picture (rows, glyphs, boxes) that the heap
// keeps besides the picture's own.
constexpr size_t kSmallBlocks = size_t(8) << 20;

// What the picture in hand passes through: twice its 24-bit size (the
// decoder's store and the packed DIB, or a BMP file's bytes and its DIB
// section) and twice its bitmap (the bitmap and the surface).
std::atomic<size_t> gPictureNeed{0};

std::atomic<int> gOverwriteFill{-1};

void ReleasePictureBlock(uint8_t* data) {
    std::free(data);
    GiveBackHeapBeyond(KeptBytes());
}

}  // namespace

void NotePicture(int width, int height, size_t bitmapBytes) {
    gPictureNeed = 2 * size_t(width) * size_t(height) * 3 + 2 * bitmapBytes;
}

size_t KeptBytes() { return gPictureNeed + kSmallBlocks; }

void FillOverwriteBlocksWith(int byte) { gOverwriteFill = byte; }

std::shared_ptr<uint8_t> Allocate(size_t bytes, bool zeroed) {
    if (bytes == 0) bytes = 1;
    // calloc clears only what the heap held before: pages fresh from the
    // system are zero already, so they are touched once, by their writer.
    auto* data = static_cast<uint8_t*>(zeroed ? std::calloc(1, bytes) : std::malloc(bytes));
    if (!data) return nullptr;
    const int fill = gOverwriteFill;
    if (!zeroed && fill >= 0) std::memset(data, fill, bytes);
    try {
        if (bytes >= kPictureBlock) return std::shared_ptr<uint8_t>(data, ReleasePictureBlock);
        return std::shared_ptr<uint8_t>(data, [](uint8_t* p) { std::free(p); });
    } catch (...) {
        std::free(data);
        return nullptr;
    }
}

}  // namespace ov::pixel_heap
