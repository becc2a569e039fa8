#include "platform/gdi/pixel_heap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/gdi/row_bands.h"

namespace ov::pixel_heap {
namespace {

// Blocks below this size come and go through malloc's own arenas, which
// already recycle them.
constexpr size_t kLargeBlock = size_t(1) << 20;
constexpr size_t kGranule = size_t(64) << 10;
// What the cache may hold at most; beyond it released blocks go back.
constexpr size_t kCacheLimit = size_t(384) << 20;
constexpr size_t kCacheBlocks = 16;

struct FreeBlock {
    uint8_t* data;
    size_t capacity;
};

struct Cache {
    std::mutex lock;
    std::vector<FreeBlock> blocks;
    size_t bytes = 0;

    ~Cache() {
        for (const FreeBlock& block : blocks) std::free(block.data);
    }
};

Cache& TheCache() {
    static Cache* cache = new Cache;  // outlives every static pixmap
    return *cache;
}

void Release(uint8_t* data, size_t capacity) {
    Cache& cache = TheCache();
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        if (cache.bytes + capacity <= kCacheLimit && cache.blocks.size() < kCacheBlocks) {
            cache.blocks.push_back(FreeBlock{data, capacity});
            cache.bytes += capacity;
            return;
        }
    }
    std::free(data);
}

// The smallest cached block that fits without wasting more than half of it.
uint8_t* TakeCached(size_t capacity, size_t* taken) {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    size_t best = cache.blocks.size();
    for (size_t i = 0; i < cache.blocks.size(); ++i) {
        const FreeBlock& block = cache.blocks[i];
        if (block.capacity < capacity || block.capacity / 2 > capacity) continue;
        if (best == cache.blocks.size() || block.capacity < cache.blocks[best].capacity) best = i;
    }
    if (best == cache.blocks.size()) return nullptr;
    FreeBlock block = cache.blocks[best];
    cache.blocks.erase(cache.blocks.begin() + long(best));
    cache.bytes -= block.capacity;
    *taken = block.capacity;
    return block.data;
}

}  // namespace

std::shared_ptr<uint8_t> Allocate(size_t bytes, bool zeroed) {
    if (bytes == 0) bytes = 1;
    if (bytes < kLargeBlock) {
        void* data = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
        if (!data) return nullptr;
        return std::shared_ptr<uint8_t>(static_cast<uint8_t*>(data), [](uint8_t* p) { std::free(p); });
    }
    if (bytes > SIZE_MAX - kGranule) return nullptr;
    size_t capacity = (bytes + kGranule - 1) / kGranule * kGranule;
    size_t taken = 0;
    uint8_t* data = TakeCached(capacity, &taken);
    if (data) {
        if (zeroed) {
            // A whole surface's worth: cleared in bands of granules.
            const size_t granules = (bytes + kGranule - 1) / kGranule;
            ForEachRowBand(int(granules), 32, [data, bytes](int first, int end) {
                const size_t from = size_t(first) * kGranule, to = std::min(bytes, size_t(end) * kGranule);
                std::memset(data + from, 0, to - from);
            });
        }
        capacity = taken;
    } else {
        data = static_cast<uint8_t*>(zeroed ? std::calloc(1, capacity) : std::malloc(capacity));
        if (!data) {
            Trim();
            data = static_cast<uint8_t*>(zeroed ? std::calloc(1, capacity) : std::malloc(capacity));
            if (!data) return nullptr;
        }
    }
    try {
        return std::shared_ptr<uint8_t>(data, [capacity](uint8_t* p) { Release(p, capacity); });
    } catch (...) {
        std::free(data);
        return nullptr;
    }
}

size_t CachedBytes() {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    return cache.bytes;
}

void Trim() {
    Cache& cache = TheCache();
    std::vector<FreeBlock> blocks;
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        blocks.swap(cache.blocks);
        cache.bytes = 0;
    }
    for (const FreeBlock& block : blocks) std::free(block.data);
}

}  // namespace ov::pixel_heap
