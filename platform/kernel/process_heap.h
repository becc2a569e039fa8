// The process heap's policy: the one cache of large blocks in the process.
#ifndef PLATFORM_KERNEL_PROCESS_HEAP_H
#define PLATFORM_KERNEL_PROCESS_HEAP_H

#include <cstddef>

namespace ov {

// Keeps large blocks in the heap, where a freed one is handed out again
// without fresh page faults, as a Windows process heap keeps its pages. By
// default the C library maps every block of 32 MiB or more afresh and unmaps
// it on free, so each big picture would pay its page faults again (for a
// viewer that loads one large picture after another that is most of the
// loading time). What the heap keeps free is given back by
// GiveBackHeapBeyond, which the pixel heap calls as pictures come and go.
// Called first thing by main(); benchmarks call it to measure what the
// viewer runs with.
void ConfigureProcessHeap();

// Returns the heap's free pages to the system when more than `keep` bytes
// of it lie free; the blocks in use stay where they are.
void GiveBackHeapBeyond(size_t keep);

// Bytes of the heap that lie free, waiting for reuse.
size_t FreeHeapBytes();

}  // namespace ov

#endif
