#include "platform/kernel/process_heap.h"

#include <malloc.h>

namespace ov {

void ConfigureProcessHeap() {
    // No block is mapped on its own, and the C library's own trimming of the
    // heap top waits for 1 GiB of free memory, the largest picture the
    // layer accepts: the give-back follows the pictures instead.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

size_t FreeHeapBytes() {
    // The main heap's, which is where the viewer's thread allocates.
    return mallinfo2().fordblks;
}

void GiveBackHeapBeyond(size_t keep) {
    // The trim gives back every free page, in the middle of the heap as well
    // as at its top.
    if (FreeHeapBytes() > keep) malloc_trim(0);
}

}  // namespace ov
