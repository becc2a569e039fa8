// What the C library's allocator has made of the process so far.
#ifndef TESTS_SUPPORT_C_HEAP_H
#define TESTS_SUPPORT_C_HEAP_H

namespace ovtest {

// The allocator's arenas (the main one and one for each thread that took a
// block from it of its own), or -1 where the allocator cannot say: under
// the sanitizers, whose allocator replaces it, or another C library.
int CHeapArenas();

}  // namespace ovtest

#endif
