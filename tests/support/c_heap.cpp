/*
 * Has glibc print its allocator state as XML into a memory stream and counts the heap elements in
 * that text.
 */
#include "support/c_heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ovtest {

int CHeapArenas() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    if (!out) return -1;
    const bool written = malloc_info(0, out) == 0;
    // Closing completes text and its terminating null, so the search must come after.
    std::fclose(out);
    int arenas = 0;
    // One <heap nr="N"> element for each arena.
    for (const char* at = text; written && (at = std::strstr(at, "<heap nr=")); ++at) ++arenas;
    std::free(text);
    return written ? arenas : -1;
#else
    return -1;
#endif
}

}  // namespace ovtest
