// The layer's one pool of worker threads, for work over many independent
// items that one core would do slowly: the rows of a big picture (pixel
// work on whole frames is bound by one core's share of the memory
// bandwidth) and the look-ups of a large folder search.
#ifndef PLATFORM_KERNEL_WORKER_POOL_H
#define PLATFORM_KERNEL_WORKER_POOL_H

#include <functional>

namespace ov {

// Calls work(first, end) for bands that together cover [0, count) once
// each, some of them on the pool's threads, and returns when all are done.
// A band holds at least `leastPerBand` items (fewer are not worth handing
// over). The workers are started once, on first need, and live as long as
// the process; where none can be started, or they are busy with another
// caller's bands, or the caller is itself a band, the calling thread does
// every band itself. `work` must touch nothing that another band touches,
// and should not allocate from the C heap: a thread that does gets an
// arena of its own, 64 MiB of address space.
void RunInBands(int count, int leastPerBand, const std::function<void(int first, int end)>& work);

// The most bands a call makes.
constexpr int kMostBands = 4;

// As above, with each band's number in [0, kMostBands), different for each
// band of a call: work that needs memory of its own for each band takes it
// from the C heap beforehand, kMostBands of it, and hands band n the nth.
void RunInBands(int count, int leastPerBand, const std::function<void(int band, int first, int end)>& work);

// Workers started so far: work too small to be worth starting them for can
// still be shared out once they run.
int PoolWorkers();

}  // namespace ov

#endif
