// Global and local memory blocks. A fixed block's handle is its address; a
// movable block's handle is a separate record that counts its locks, so code
// that forgets to lock a movable block cannot mistake the handle for memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/faults/faults.h"
#include "platform/win32.h"

namespace {

struct Block {
    void* data = nullptr;
    SIZE_T size = 0;
    bool movable = false;
    long locks = 0;

    ~Block() { std::free(data); }
};

struct BlockTable {
    std::mutex lock;
    std::unordered_map<HANDLE, std::unique_ptr<Block>> blocks;
};

BlockTable& Table() {
    static BlockTable table;
    return table;
}

HANDLE Allocate(UINT flags, SIZE_T bytes) {
    // No object may be larger than the address difference type can span.
    if (bytes > SIZE_T(PTRDIFF_MAX)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto block = std::make_unique<Block>();
    // One byte at least, so that a zero-sized block still has an address of
    // its own.
    SIZE_T allocated = bytes ? bytes : 1;
    block->data = (flags & GMEM_ZEROINIT) ? std::calloc(1, allocated) : std::malloc(allocated);
    if (!block->data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->size = bytes;
    block->movable = (flags & GMEM_MOVEABLE) != 0;
    HANDLE handle = block->movable ? static_cast<HANDLE>(block.get()) : block->data;
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.blocks[handle] = std::move(block);
    return handle;
}

// Called with the table locked.
Block* Find(BlockTable& table, HANDLE handle) {
    auto it = table.blocks.find(handle);
    if (it == table.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

LPVOID Lock(HANDLE handle) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = Find(table, handle);
    if (!block) return nullptr;
    if (block->movable) ++block->locks;
    return block->data;
}

BOOL Unlock(HANDLE handle) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = Find(table, handle);
    if (!block) return FALSE;
    if (!block->movable) return TRUE;  // fixed blocks are never locked
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

SIZE_T Size(HANDLE handle) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Block* block = Find(table, handle);
    return block ? block->size : 0;
}

HANDLE Free(HANDLE handle) {
    if (!handle) return nullptr;
    BlockTable& table = Table();
    std::unique_ptr<Block> block;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.blocks.find(handle);
        if (it == table.blocks.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return handle;
        }
        block = std::move(it->second);
        table.blocks.erase(it);
    }
    return nullptr;
}

}  // namespace

extern "C" HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (ov::FaultFires("GlobalAlloc")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return Allocate(flags, bytes);
}

extern "C" LPVOID GlobalLock(HGLOBAL mem) { return Lock(mem); }
extern "C" BOOL GlobalUnlock(HGLOBAL mem) { return Unlock(mem); }
extern "C" SIZE_T GlobalSize(HGLOBAL mem) { return Size(mem); }
extern "C" HGLOBAL GlobalFree(HGLOBAL mem) { return Free(mem); }

extern "C" HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return Allocate(flags, bytes); }
extern "C" LPVOID LocalLock(HLOCAL mem) { return Lock(mem); }
extern "C" BOOL LocalUnlock(HLOCAL mem) { return Unlock(mem); }
extern "C" SIZE_T LocalSize(HLOCAL mem) { return Size(mem); }
extern "C" HLOCAL LocalFree(HLOCAL mem) { return Free(mem); }
