// The process heap. Its blocks carry a header of their own, so that
// HeapFree knows which store a block came from, and refuses a block freed
// a second time while its memory is still there.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/faults/faults.h"
#include "platform/kernel/page_blocks.h"
#include "platform/win32.h"

namespace {

struct alignas(16) Header {
    uint64_t bytes;  // as asked, header included
    uint32_t mark;
    uint32_t paged;  // a page block, else from the C heap
};

constexpr uint32_t kMark = 0x70616568;  // "heap"

// The one heap there is: GetProcessHeap's handle only names it.
int gProcessHeap;

}  // namespace

extern "C" HANDLE GetProcessHeap(void) { return &gProcessHeap; }

extern "C" LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
    if (heap != &gProcessHeap || ov::FaultFires("HeapAlloc")) return nullptr;
    if (bytes > SIZE_T(PTRDIFF_MAX) - sizeof(Header)) return nullptr;
    const size_t total = sizeof(Header) + (bytes ? bytes : 1);
    const bool zeroed = (flags & HEAP_ZERO_MEMORY) != 0;
    const bool paged = total >= ov::page_blocks::kLeast;
    void* data = paged ? ov::page_blocks::Take(total, zeroed)
                       : (zeroed ? std::calloc(1, total) : std::malloc(total));
    if (!data) return nullptr;
    Header* header = static_cast<Header*>(data);
    header->bytes = total;
    header->mark = kMark;
    header->paged = paged;
    return header + 1;
}

extern "C" BOOL HeapFree(HANDLE heap, DWORD, LPVOID mem) {
    if (heap != &gProcessHeap) return FALSE;
    if (!mem) return TRUE;
    Header* header = static_cast<Header*>(mem) - 1;
    if (header->mark != kMark) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    header->mark = 0;
    if (header->paged)
        ov::page_blocks::Give(header, header->bytes);
    else
        std::free(header);
    return TRUE;
}
