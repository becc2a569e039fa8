#include "platform/kernel/page_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace ov::page_blocks {
namespace {

// madvise's advice to put a range's pages in place writable without writing
// them (Linux 5.14); the system's value, for C libraries whose headers
// predate it. Where the system lacks it the pages come one fault at a time.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

// A block this large (a picture's bitmap, its surface, its full-colour
// rows, its packed DIB) asks for huge pages where the system gives them on
// request: a fresh picture's pages are then cleared 2 MiB at a time, which
// here took a tenth of the time of 4 KiB pages one fault at a time (3
// against 27 ms for 64 MiB).
constexpr size_t kHugePagesBlock = size_t(4) << 20;
// Such a block starts on a huge page's boundary and fills its last huge
// page: of an 8 MB block mapped anywhere, about 2 MB fell outside whole
// huge pages and came 4 KiB at a time, 500 faults of the 2,000 a picture
// took.
constexpr size_t kHugePage = size_t(2) << 20;

// A picture asks for four blocks (its DIB, bitmap, surface and full-colour
// rows) and gives back as many.
constexpr size_t kMostKept = 4;
// Above this a block is not kept: a picture so large takes long enough to
// decode that its fresh pages hardly count, and a kept block that size is
// memory no one else can use.
constexpr size_t kLargestKept = size_t(64) << 20;

struct Kept {
    void* data;
    size_t bytes;  // as mapped (MappedSize)
};

std::mutex gLock;
std::vector<Kept> gKept;  // oldest first

// The size a block of `bytes` is mapped with: whole pages, and whole huge
// pages for a block that asks for them.
size_t MappedSize(size_t bytes) {
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    if (bytes == 0) bytes = 1;
    const size_t unit = bytes >= kHugePagesBlock ? kHugePage : page;
    return (bytes + unit - 1) / unit * unit;
}

// A kept block serves a request it holds with at most an eighth to spare:
// one picture's blocks fit the next picture of its size exactly.
bool Fits(size_t kept, size_t wanted) { return kept >= wanted && kept - wanted <= wanted / 8; }

// Takes out the kept blocks `unwanted` picks; the caller unmaps them once
// the lock is let go.
template <typename Pick>
std::vector<Kept> TakeOut(Pick unwanted) {
    std::vector<Kept> out;
    for (auto it = gKept.begin(); it != gKept.end();) {
        if (unwanted(*it)) {
            out.push_back(*it);
            it = gKept.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

void Unmap(const std::vector<Kept>& blocks) {
    for (const Kept& b : blocks) munmap(b.data, b.bytes);
}

void* Reuse(size_t wanted) {
    std::vector<Kept> stale;
    void* found = nullptr;
    {
        std::lock_guard<std::mutex> guard(gLock);
        auto best = gKept.end();
        for (auto it = gKept.begin(); it != gKept.end(); ++it)
            if (Fits(it->bytes, wanted) && (best == gKept.end() || it->bytes < best->bytes)) best = it;
        if (best != gKept.end()) {
            found = best->data;
            gKept.erase(best);
        } else {
            // The pictures changed size. Blocks over twice this one will
            // not be asked for again soon; and when none is as large as
            // this one, the pictures grew and none will.
            bool anyAsLarge = false;
            for (const Kept& k : gKept) anyAsLarge |= k.bytes >= wanted;
            stale = TakeOut([wanted, anyAsLarge](const Kept& k) { return !anyAsLarge || k.bytes / 2 > wanted; });
        }
    }
    Unmap(stale);
    return found;
}

void* MapFresh(size_t bytes) {
    if (bytes < kHugePagesBlock) {
        void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return data == MAP_FAILED ? nullptr : data;
    }
    // A huge page more than needed, and the ends that stick out given back.
    void* data = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(data, aligned - start);
    if (const size_t after = kHugePage - (aligned - start)) munmap(reinterpret_cast<void*>(aligned + bytes), after);
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* Take(size_t bytes, bool zeroed, bool writtenSoon) {
    const size_t wanted = MappedSize(bytes);
    if (wanted > kLargestKept) {
        // A picture larger than any kept block was made for.
        ReleaseKept();
    } else if (void* kept = wanted >= kLeast ? Reuse(wanted) : nullptr) {
        if (zeroed) std::memset(kept, 0, wanted);
        return kept;
    }
    void* data = MapFresh(wanted);
    if (!data) {
        // Under an address-space cap the kept blocks may be what is missing.
        ReleaseKept();
        data = MapFresh(wanted);
        if (!data) return nullptr;
    }
    if (writtenSoon) PutInPlace(data, wanted);
    return data;
}

void Give(void* block, size_t bytes) {
    if (!block) return;
    const Kept given{block, MappedSize(bytes)};
    if (given.bytes < kLeast || given.bytes > kLargestKept) {
        munmap(given.data, given.bytes);
        return;
    }
    std::vector<Kept> oldest;
    {
        std::lock_guard<std::mutex> guard(gLock);
        gKept.push_back(given);
        if (gKept.size() > kMostKept) {
            oldest.push_back(gKept.front());
            gKept.erase(gKept.begin());
        }
    }
    Unmap(oldest);
}

bool PutInPlace(void* start, size_t bytes) {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(start) + bytes;
    if (!start || end <= first) return true;
    return madvise(reinterpret_cast<void*>(first), (end - first + page - 1) / page * page, kPopulateWrite) == 0;
}

bool AnyKept() {
    std::lock_guard<std::mutex> guard(gLock);
    return !gKept.empty();
}

void ReleaseKept() {
    std::vector<Kept> all;
    {
        std::lock_guard<std::mutex> guard(gLock);
        all.swap(gKept);
    }
    Unmap(all);
}

}  // namespace ov::page_blocks
