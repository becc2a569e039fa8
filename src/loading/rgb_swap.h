// Red-green-blue pixels to blue-green-red, as the packed DIB stores them.
#ifndef VIEWER_LOADING_RGB_SWAP_H
#define VIEWER_LOADING_RGB_SWAP_H

#include "platform/win32.h"

// Writes `width` three-byte pixels of `source` to `target` with the first
// and third byte of each exchanged; the two rows must not overlap. Uses the
// processor's byte shuffles where it has them.
void SwapRgbRow(BYTE* target, const BYTE* source, DWORD width);

// The variants, for the tests and the benchmark that hold the shuffle
// against the plain loop. The shuffle returns 0 without touching `target`
// where the processor lacks it.
void SwapRgbRowPlain(BYTE* target, const BYTE* source, DWORD width);
int SwapRgbRowSsse3(BYTE* target, const BYTE* source, DWORD width);

#endif
