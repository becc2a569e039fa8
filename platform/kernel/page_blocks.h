// Blocks the size of a picture or a frame: each is a mapping of its own,
// zero as it comes and costing nothing until written. Fresh pages are dear
// (each is found, cleared and mapped by the system on first touch), and a
// viewer paging through pictures of one size asks for the same blocks again
// for every picture. So a block given back is kept for the next request it
// fits while the program is busy, and goes back to the system once the
// program rests: when it has waited for input for kRestMs (the message
// loop sees to it), or at once when the pictures change size.
#ifndef PLATFORM_KERNEL_PAGE_BLOCKS_H
#define PLATFORM_KERNEL_PAGE_BLOCKS_H

#include <cstddef>
#include <cstdint>

namespace ov::page_blocks {

// Smaller blocks (glyphs, rows, boxes, the eyes' copies of the display's
// 640 x 480 surfaces) belong on the C heap, which keeps blocks that size
// for reuse itself; one that is taken smaller all the same is never kept.
constexpr size_t kLeast = size_t(1) << 20;

// How long the program waits for input, having nothing else to do, before
// the kept blocks go back: longer than a key's auto-repeat, shorter than
// anyone looks at a picture.
constexpr uint64_t kRestMs = 500;

// A block of at least `bytes` bytes, or null when the system refuses one.
// `zeroed`: every byte zero; otherwise the caller writes every byte before
// reading it and a kept block is handed out as it was left. `writtenSoon`:
// the caller is about to write all of it, so a fresh block's pages are put
// in place at once, which costs less than a page fault for each.
void* Take(size_t bytes, bool zeroed, bool writtenSoon = false);

// Gives back a block from Take, with the size it was asked for.
void Give(void* block, size_t bytes);

// Puts the whole pages of [start, start + bytes) in place writable without
// writing them, cheaper than a fault for each as they are first written;
// false where the system cannot (a kernel before 5.14), which leaves them
// to be faulted in as before.
bool PutInPlace(void* start, size_t bytes);

// Whether any given-back block is still kept; and handing them all back to
// the system.
bool AnyKept();
void ReleaseKept();

}  // namespace ov::page_blocks

#endif
