// Pixel blocks for pixmaps, from the process heap. The heap keeps freed
// blocks for the next picture of the same size; what it holds free beyond
// the need of the picture in hand goes back to the system as soon as a
// smaller picture has come.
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

// A zeroed block of pages of its own, fresh from the system, so that it is
// zero without a write and costs nothing until written; given back to the
// system whole when freed. For blocks made once that are seldom all written
// (a window's backing store, the display's surfaces): the heap's room is
// kept for pictures. Small blocks come from the heap as ever. Null when it
// cannot be had. `writtenSoon`: every page is about to be written (the
// display's surfaces, which the first picture fills whole); the system puts
// them in place at once, which costs less than a page fault for each.
std::shared_ptr<uint8_t> AllocateFresh(size_t bytes, bool writtenSoon = false);

// Called where a picture's bitmap is made (a device bitmap from a DIB, a BMP
// file's DIB section): from then on the heap keeps free only what a picture
// of this size passes through, for the next one, and gives the rest back
// as soon as a picture-sized block is freed.
void NotePicture(int width, int height, size_t bitmapBytes);

// The most the heap keeps free for the picture in hand.
size_t KeptBytes();

// For tests: fills every block handed out unzeroed with `byte`, so that
// what is read from it before it is written shows; -1 leaves such blocks
// as they are found, as the viewer runs.
void FillOverwriteBlocksWith(int byte);

}  // namespace ov::pixel_heap

namespace ov {

// As CreatePixmap, for callers that write every pixel themselves: the
// block is not cleared.
std::unique_ptr<Pixmap> CreatePixmapForOverwrite(int width, int height, int bpp, const uint32_t* masks = nullptr);

// As CreatePixmap, in a block of AllocateFresh's.
std::unique_ptr<Pixmap> CreatePixmapInFreshPages(int width, int height, int bpp, const uint32_t* masks = nullptr,
                                                 bool writtenSoon = false);

}  // namespace ov

#endif
