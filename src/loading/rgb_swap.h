// Red-green-blue pixels to blue-green-red, as the packed DIB stores them.
#ifndef VIEWER_LOADING_RGB_SWAP_H
#define VIEWER_LOADING_RGB_SWAP_H

#include "platform/win32.h"

// Writes `width` three-byte pixels of `source` to `target` with the first
// and third byte of each exchanged; the two rows must not overlap. Picks the
// fastest variant the processor runs.
void SwapRgbRow(BYTE* target, const BYTE* source, DWORD width);

// The variants, for tests that hold each against the plain one. The vector
// ones return 0 without touching `target` when the processor lacks them.
void SwapRgbRowScalar(BYTE* target, const BYTE* source, DWORD width);
int SwapRgbRowSsse3(BYTE* target, const BYTE* source, DWORD width);
int SwapRgbRowAvx2(BYTE* target, const BYTE* source, DWORD width);

#endif
