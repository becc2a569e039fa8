#include "platform/gdi/pixel_heap.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace ov::pixel_heap {
namespace {

// A block this large belongs to a picture or a frame (a 640 x 480 surface
// of 16 bits is 600 KiB); smaller ones are glyphs, rows and boxes.
constexpr size_t kPictureBlock = size_t(256) << 10;

// madvise's advice to put a range's pages in place writable without writing
// them (Linux 5.14); the system's value, for C libraries whose headers
// predate it. Where the system lacks it the pages come one fault at a time.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

// A block this large (a picture's bitmap, its surface, its full-colour
// rows) asks for huge pages where the system gives them on request: each
// fresh picture's pages are then cleared 2 MiB at a time, which here took
// a tenth of the time of 4 KiB pages one fault at a time (3 against 27 ms
// for 64 MiB), most of what a picture's own blocks cost.
constexpr size_t kHugePagesBlock = size_t(4) << 20;

std::atomic<int> gOverwriteFill{-1};

// Where the owner cannot be made, shared_ptr releases the block itself.
std::shared_ptr<uint8_t> Own(uint8_t* data, void (*release)(uint8_t*, size_t), size_t bytes) {
    try {
        return std::shared_ptr<uint8_t>(data, [release, bytes](uint8_t* p) { release(p, bytes); });
    } catch (...) {
        return nullptr;
    }
}

void Unmap(uint8_t* data, size_t bytes) { munmap(data, bytes); }
void Free(uint8_t* data, size_t) { std::free(data); }

}  // namespace

void FillOverwriteBlocksWith(int byte) { gOverwriteFill = byte; }

std::shared_ptr<uint8_t> Allocate(size_t bytes, Use use) {
    if (bytes == 0) bytes = 1;
    uint8_t* data;
    std::shared_ptr<uint8_t> block;
    if (bytes >= kPictureBlock) {
        void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) return nullptr;
        data = static_cast<uint8_t*>(pages);
        if (bytes >= kHugePagesBlock) madvise(data, bytes, MADV_HUGEPAGE);
        if (use == Use::WrittenSoon) madvise(data, bytes, kPopulateWrite);
        block = Own(data, Unmap, bytes);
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
