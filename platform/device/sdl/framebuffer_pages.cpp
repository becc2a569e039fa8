#include "platform/device/sdl/framebuffer_pages.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/kernel/page_blocks.h"
#include "platform/kernel/worker_pool.h"

namespace ov::sdl {
namespace {

// Fewer pages than this are faulted in sooner than a worker is woken.
constexpr int kLeastPagesPerBand = 256;

}  // namespace

void FaultInPages(void* start, size_t bytes) {
    if (!start || bytes == 0) return;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    const size_t page = size_t(pageSize);
    // Bands of whole pages: the first is the one `start` lies in.
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(start) + bytes;
    const size_t pages = (end - first + page - 1) / page;
    RunInBands(int(std::min<size_t>(pages, size_t(INT32_MAX))), kLeastPagesPerBand, [&](int from, int to) {
        // Only a speed-up: a refusal leaves the pages to the drawing.
        (void)page_blocks::PutInPlace(reinterpret_cast<void*>(first + size_t(from) * page), size_t(to - from) * page);
    });
}

}  // namespace ov::sdl
