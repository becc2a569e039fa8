// The process heap's policy.
#ifndef PLATFORM_KERNEL_PROCESS_HEAP_H
#define PLATFORM_KERNEL_PROCESS_HEAP_H

namespace ov {

// Keeps freed large blocks committed for reuse, as a Windows process heap
// keeps its pages. By default the C library maps every block of 32 MiB or
// more afresh and unmaps it on free, and trims the heap top, so each big
// picture pays its page faults again: for a viewer that loads one large
// picture after another that is most of the loading time. Called first
// thing by main(); benchmarks call it to measure what the viewer runs with.
void ConfigureProcessHeap();

}  // namespace ov

#endif
