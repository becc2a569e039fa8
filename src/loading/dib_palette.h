// The logical palette a packed DIB is converted with, before it becomes a GDI
// object: kept apart so that its entries can be checked.
#ifndef VIEWER_LOADING_DIB_PALETTE_H
#define VIEWER_LOADING_DIB_PALETTE_H

#include "platform/win32.h"

// A LOGPALETTE in a local-heap block (LocalFree), or null when the DIB gets
// no palette or the block cannot be had.
LOGPALETTE* BuildDibPalette(const void* dib);

#endif
