#include "platform/kernel/page_prefault.h"

#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>

namespace ov {
namespace {

constexpr uintptr_t kPage = 4096;
// A huge page: the system then puts each one in place whole, and a block
// being freed waits for no more than one of them.
constexpr uintptr_t kChunk = uintptr_t(2) << 20;
constexpr int kMostBlocks = 8;

struct Entry {
    void* block = nullptr;  // as allocated; null when the slot is free
    uintptr_t begin = 0;    // the whole pages inside it
    uintptr_t cursor = 0;   // what lies from here to the end is in place
    uint64_t order = 0;
};

// Everything is guarded by `lock`. Nothing here allocates: the calls come
// from within the C library's malloc and free.
struct Queue {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t work = PTHREAD_COND_INITIALIZER;
    pthread_cond_t chunkDone = PTHREAD_COND_INITIALIZER;
    Entry entries[kMostBlocks];
    uint64_t nextOrder = 0;
    void* inHand = nullptr;  // the block whose chunk the worker is putting in place
    bool started = false;
    bool broken = false;  // the system cannot put pages in place ahead
};

// Never destroyed: the worker may still be at work while the process ends.
alignas(Queue) unsigned char gQueueStorage[sizeof(Queue)];
pthread_once_t gQueueOnce = PTHREAD_ONCE_INIT;
std::atomic<int> gQueued{0};
std::atomic<bool> gAllowed{false};

Queue& Storage() { return *reinterpret_cast<Queue*>(gQueueStorage); }

// A child made by fork has no worker: it starts with an empty queue of its
// own, and the lock is held across the fork so that it is never copied
// locked.
void BeforeFork() { pthread_mutex_lock(&Storage().lock); }
void AfterForkInParent() { pthread_mutex_unlock(&Storage().lock); }
void AfterForkInChild() {
    new (gQueueStorage) Queue();
    gQueued.store(0, std::memory_order_relaxed);
}

Queue& TheQueue() {
    pthread_once(&gQueueOnce, [] {
        new (gQueueStorage) Queue();
        pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
    });
    return Storage();
}

Entry* Find(Queue& q, void* block) {
    for (Entry& e : q.entries)
        if (e.block == block) return &e;
    return nullptr;
}

void Drop(Entry& e) {
    e = Entry();
    gQueued.fetch_sub(1, std::memory_order_relaxed);
}

// The newest block first: it is the one about to be written at full speed
// (the DIB right after the decoder's store, which fills only as fast as
// the decoding goes).
Entry* Newest(Queue& q) {
    Entry* newest = nullptr;
    for (Entry& e : q.entries)
        if (e.block && (!newest || e.order > newest->order)) newest = &e;
    return newest;
}

void* Work(void*) {
    Queue& q = TheQueue();
    pthread_mutex_lock(&q.lock);
    for (;;) {
        Entry* e = Newest(q);
        if (!e) {
            pthread_cond_wait(&q.work, &q.lock);
            continue;
        }
        const uintptr_t end = e->cursor;
        uintptr_t start = end > kChunk ? (end - 1) & ~(kChunk - 1) : 0;
        if (start < e->begin) start = e->begin;
        e->cursor = start;
        void* block = e->block;
        q.inHand = block;
        pthread_mutex_unlock(&q.lock);
        int failure = 0;
        for (int tries = 0; tries < 8; ++tries) {
            failure = madvise(reinterpret_cast<void*>(start), end - start, kPopulateWrite) == 0 ? 0 : errno;
            if (failure != EINTR && failure != EAGAIN) break;
        }
        pthread_mutex_lock(&q.lock);
        q.inHand = nullptr;
        pthread_cond_broadcast(&q.chunkDone);
        // A system without the call says so once; any other failure (a page
        // that cannot be had now) leaves that block to its writer.
        if (failure == EINVAL || failure == ENOSYS) q.broken = true;
        e = Find(q, block);
        if (e && (failure != 0 || e->cursor <= e->begin)) Drop(*e);
        if (q.broken)
            for (Entry& other : q.entries)
                if (other.block) Drop(other);
    }
    return nullptr;
}

}  // namespace

void AllowPrefault() { gAllowed.store(true, std::memory_order_relaxed); }

void PrefaultInBackground(void* block, size_t bytes) {
    if (!block || bytes < kPrefaultMinBytes || !gAllowed.load(std::memory_order_relaxed)) return;
    const uintptr_t begin = (uintptr_t(block) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(kPage - 1);
    if (end <= begin) return;
    Queue& q = TheQueue();
    pthread_mutex_lock(&q.lock);
    if (!q.broken && !q.started) {
        pthread_t thread;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        // Only madvise runs there.
        pthread_attr_setstacksize(&attributes, size_t(64) << 10);
        q.started = pthread_create(&thread, &attributes, Work, nullptr) == 0;
        pthread_attr_destroy(&attributes);
        if (!q.started) q.broken = true;
    }
    Entry* slot = q.broken ? nullptr : Find(q, nullptr);
    if (slot) {
        slot->block = block;
        slot->begin = begin;
        slot->cursor = end;
        slot->order = ++q.nextOrder;
        gQueued.fetch_add(1, std::memory_order_relaxed);
        pthread_cond_signal(&q.work);
    }
    pthread_mutex_unlock(&q.lock);
}

void ForgetPrefault(void* block) {
    // The common case, every free of the process: nothing is queued.
    if (gQueued.load(std::memory_order_relaxed) == 0 || !block) return;
    Queue& q = TheQueue();
    pthread_mutex_lock(&q.lock);
    if (Entry* e = Find(q, block)) Drop(*e);
    while (q.inHand == block) pthread_cond_wait(&q.chunkDone, &q.lock);
    pthread_mutex_unlock(&q.lock);
}

}  // namespace ov
