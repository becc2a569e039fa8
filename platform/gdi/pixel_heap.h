// Pixel blocks for pixmaps. Large blocks are kept after release and handed
// out again, so that loading one big picture after another reuses memory
// that is already mapped instead of faulting fresh pages in every time.
#ifndef PLATFORM_GDI_PIXEL_HEAP_H
#define PLATFORM_GDI_PIXEL_HEAP_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdi/pixmap.h"

namespace ov::pixel_heap {

// A block of at least `bytes` bytes, zeroed on request; null when it cannot
// be had.
std::shared_ptr<uint8_t> Allocate(size_t bytes, bool zeroed);

// Bytes held in released blocks waiting for reuse.
size_t CachedBytes();

// Gives every cached block back to the system.
void Trim();

}  // namespace ov::pixel_heap

namespace ov {

// As CreatePixmap, for callers that write every pixel themselves: the
// block is not cleared.
std::unique_ptr<Pixmap> CreatePixmapForOverwrite(int width, int height, int bpp, const uint32_t* masks = nullptr);

}  // namespace ov

#endif
