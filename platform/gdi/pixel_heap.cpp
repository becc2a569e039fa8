#include "platform/gdi/pixel_heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/page_prefault.h"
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

// Clears a block of the heap's, as calloc would, without touching its pages
// that are not resident: the heap's room is grown ahead of use, so calloc
// cannot tell pages that the system cleared and no one touched since from
// reused ones, and would write them all. A page that is not resident is
// handed back to the system instead, which maps a cleared one when it is
// first written (a page swapped out is dropped the same way).
void ClearBlock(uint8_t* data, size_t bytes) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~(page - 1);
    if (end <= begin) {
        std::memset(data, 0, bytes);
        return;
    }
    std::memset(data, 0, begin - uintptr_t(data));
    std::memset(reinterpret_cast<uint8_t*>(end), 0, uintptr_t(data) + bytes - end);
    unsigned char resident[4096];
    for (uintptr_t at = begin; at < end;) {
        const size_t pages = std::min<size_t>(sizeof resident, (end - at) / page);
        auto* chunk = reinterpret_cast<uint8_t*>(at);
        if (mincore(chunk, pages * page, resident) != 0) {
            std::memset(chunk, 0, pages * page);
        } else {
            for (size_t i = 0; i < pages;) {
                size_t j = i;
                while (j < pages && (resident[j] & 1) == (resident[i] & 1)) ++j;
                uint8_t* run = chunk + i * page;
                const size_t length = (j - i) * page;
                if ((resident[i] & 1) || madvise(run, length, MADV_DONTNEED) != 0) std::memset(run, 0, length);
                i = j;
            }
        }
        at += pages * page;
    }
}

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
    // Pages fresh from the system are zero already: they are touched once,
    // by their writer.
    const bool big = bytes >= kPictureBlock;
    auto* data = static_cast<uint8_t*>(zeroed && !big ? std::calloc(1, bytes) : std::malloc(bytes));
    if (!data) return nullptr;
    if (zeroed && big) ClearBlock(data, bytes);
    const int fill = gOverwriteFill;
    if (!zeroed && fill >= 0) std::memset(data, fill, bytes);
    try {
        if (big) return std::shared_ptr<uint8_t>(data, ReleasePictureBlock);
        return std::shared_ptr<uint8_t>(data, [](uint8_t* p) { std::free(p); });
    } catch (...) {
        std::free(data);
        return nullptr;
    }
}

std::shared_ptr<uint8_t> AllocateFresh(size_t bytes, bool writtenSoon) {
    if (bytes < kPictureBlock) return Allocate(bytes, true);
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    // Where the system cannot (before Linux 5.14), the pages come one fault
    // at a time as ever.
    if (writtenSoon) madvise(pages, bytes, kPopulateWrite);
    try {
        return std::shared_ptr<uint8_t>(static_cast<uint8_t*>(pages), [bytes](uint8_t* p) { munmap(p, bytes); });
    } catch (...) {
        munmap(pages, bytes);
        return nullptr;
    }
}

}  // namespace ov::pixel_heap
