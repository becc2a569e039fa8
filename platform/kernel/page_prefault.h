// Fresh pages put in place ahead of their first write, on a thread of their
// own, much as a Windows memory manager keeps zeroed pages ready off the
// program's threads. A picture's largest blocks (the decoder's store, the
// packed DIB) are written whole right after they are allocated; the system
// clears each fresh page at its first touch, and on the viewer's thread that
// clearing is most of what a first picture costs beyond its decoding.
#ifndef PLATFORM_KERNEL_PAGE_PREFAULT_H
#define PLATFORM_KERNEL_PAGE_PREFAULT_H

#include <sys/mman.h>

#include <cstddef>

namespace ov {

// madvise's advice to put a range's pages in place writable without writing
// them; the system's value, for C libraries whose headers predate it.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

// Blocks smaller than this are not worth a hand-over.
constexpr size_t kPrefaultMinBytes = size_t(4) << 20;

// Lets blocks be handed over from now on: the process heap calls it once it
// is set up, so that its own room (address space only, never written) is
// not put in place.
void AllowPrefault();

// Has the pages of a block about to be written whole put in place in the
// background, from its end towards its start (its writer starts at the
// start, and the two meet). The contents are unchanged. Does nothing for a
// block under kPrefaultMinBytes or when the queue is full.
void PrefaultInBackground(void* block, size_t bytes);

// Called before `block` is freed or moved: afterwards no page of it is put
// in place any more (a page already given back to the system is not taken
// again). Waits for at most the one chunk in hand.
void ForgetPrefault(void* block);

}  // namespace ov

#endif
