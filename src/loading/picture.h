// Picture loading: JPS decoding into a packed DIB, DIB to device bitmap,
// picture surfaces.
#ifndef VIEWER_LOADING_PICTURE_H
#define VIEWER_LOADING_PICTURE_H

#include "platform/ddraw.h"
#include "platform/win32.h"
#include "viewer_shared.h"

// A packed DIB: BITMAPINFOHEADER, colour table, bottom-up rows.
typedef BYTE* PackedDib;

PackedDib LoadJpsAsDib(const char* path);
void FreePackedDib(PackedDib dib);

DWORD DibColorCount(const void* dib);
DWORD DibPaletteBytes(const void* dib);
HPALETTE CreateDibPalette(const void* dib);
HBITMAP DibToBitmap(const void* dib);

// Non-zero when the name's last extension is `extension`, in any case.
int HasNameExtension(const char* name, const char* extension);
int IsJpsName(const char* name);
HRESULT CopyBitmapToSurface(IDirectDrawSurface4* surface, HBITMAP bitmap, int x, int y, int width, int height,
                            int isJps);

#endif
