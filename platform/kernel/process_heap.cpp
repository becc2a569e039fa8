#include "platform/kernel/process_heap.h"

#include "platform/kernel/page_prefault.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace ov {
namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

// Room at the heap's top, in address space only, for the first pictures:
// a 7168 x 2016 picture's decoder store, DIB, bitmap and surface with room
// to spare.
constexpr size_t kReserve = size_t(256) << 20;

// The start of the room, left in small pages: the blocks of start-up and of
// the window come from there, and a huge page of which they used a few
// kilobytes would stay resident whole.
constexpr size_t kSmallRoom = size_t(8) << 20;

// Grows the heap by the room, untouched, and marks it for huge pages: a
// fresh picture-sized block there then costs one page fault for every
// 2 MiB where it would cost 512, each paid by the thread that first writes
// it (the decoder's store and the DIB, on the viewer's thread, cost about
// 20 % of the first picture that way). Where the system has no huge pages
// the marking does nothing; what of the room is not used is address space
// only, and goes back with the heap's next trim.
void ReserveRoomInHugePages() {
    void* room = std::malloc(kReserve);
    if (!room) return;
    const uintptr_t begin = (uintptr_t(room) + kSmallRoom + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (uintptr_t(room) + kReserve) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(room);
}

// Bytes at the heap's top that no one has written since the system gave
// them: the room, or what is left of it. They cost no memory, so they are
// not counted as free memory waiting for reuse (else the first picture's
// freed blocks would be given back at once, and paid again by the next).
size_t UntouchedTopBytes() {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t end = uintptr_t(sbrk(0));
    const uintptr_t top = (end - mallinfo2().keepcost + page - 1) & ~(page - 1);
    size_t untouched = 0;
    unsigned char resident[16384];
    for (uintptr_t at = top; at < end;) {
        const size_t pages = std::min(sizeof resident, (end - at) / page);
        if (pages == 0 || mincore(reinterpret_cast<void*>(at), pages * page, resident) != 0) break;
        size_t residentPages = 0;
        for (size_t i = 0; i < pages; ++i) residentPages += resident[i] & 1;
        untouched += (pages - residentPages) * page;
        at += pages * page;
    }
    return untouched;
}

}  // namespace

void ConfigureProcessHeap() {
    // No block is mapped on its own, and the C library's own trimming of the
    // heap top waits for 1 GiB of free memory, the largest picture the
    // layer accepts: the give-back follows the pictures instead.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ReserveRoomInHugePages();
    AllowPrefault();
}

size_t FreeHeapBytes() {
    // The main heap's, which is where the viewer's thread allocates.
    const size_t free = mallinfo2().fordblks, untouched = UntouchedTopBytes();
    return free > untouched ? free - untouched : 0;
}

void GiveBackHeapBeyond(size_t keep) {
    // The trim gives back every free page, in the middle of the heap as well
    // as at its top. Untouched pages are counted only when the free bytes
    // alone are over: that walks the heap top's pages, which is most of the
    // call, and on a steady run of pictures the free bytes are within.
    if (mallinfo2().fordblks > keep && FreeHeapBytes() > keep) malloc_trim(0);
}

}  // namespace ov
