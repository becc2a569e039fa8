#include "platform/kernel/process_heap.h"

#include <malloc.h>

namespace ov {

void ConfigureProcessHeap() {
    // Blocks stay in the main heap instead of private mappings, and freed
    // memory at the heap top is returned to the system only past 1 GiB:
    // the largest picture the layer accepts, so memory use stays bounded
    // by what the viewer really needed at its peak.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

}  // namespace ov
