// Pixel blocks for pixmaps. A block the size of a picture or a frame is one
// of the layer's page blocks (kernel/page_blocks.h): kept for the next
// picture while the program is busy, back with the system once it rests.
// Smaller blocks (glyphs, rows, boxes) come from the C heap.
#ifndef PLATFORM_GDI_PIXEL_HEAP_H
#define PLATFORM_GDI_PIXEL_HEAP_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdi/pixmap.h"

namespace ov::pixel_heap {

// How a block is about to be used.
enum class Use {
    Zeroed,       // read before it is written: every byte zero
    Overwritten,  // every byte written before it is read: its contents are left as found
    WrittenSoon,  // zeroed, and every page about to be written (the display's surfaces)
};

// A block of at least `bytes` bytes; null when it cannot be had.
std::shared_ptr<uint8_t> Allocate(size_t bytes, Use use);

// For tests: fills every block handed out for overwriting with `byte`, so
// that what is read from it before it is written shows; -1 leaves such
// blocks as they are found, as the viewer runs.
void FillOverwriteBlocksWith(int byte);

}  // namespace ov::pixel_heap

namespace ov {

// As CreatePixmap, for callers that write every pixel themselves: the
// block is not cleared.
std::unique_ptr<Pixmap> CreatePixmapForOverwrite(int width, int height, int bpp, const uint32_t* masks = nullptr);

// As CreatePixmap, for a pixmap written whole right away: its pages are put
// in place at once, which costs less than a page fault for each.
std::unique_ptr<Pixmap> CreatePixmapWrittenSoon(int width, int height, int bpp, const uint32_t* masks = nullptr);

}  // namespace ov

#endif
