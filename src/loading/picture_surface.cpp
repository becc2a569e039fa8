/*
 * Turns a picture name into a DirectDraw surface. DDLoadBitmap picks a loader by extension,
 * creates a surface of the bitmap's size and has CopyBitmapToSurface stretch the pixels into it.
 * The bitmap is only a go-between, deleted on success and failure alike, while the surface passes
 * to the caller. The JPS flag goes along to the copy because an MPO block already has the left eye
 * first and must not be swapped.
 */
#include <string.h>

#include "loading/mpo_decoder.h"
#include "loading/picture.h"

static const char NotFoundText[] = "Can't find bitmap or wrong format\n";

// A JPS or MPO file, decoded by its own loader into a packed DIB.
static HBITMAP LoadDecodedBitmap(const char* name, PackedDib (*loadDib)(const char* path)) {
    char path[MAX_PATH];
    // A path that does not fit is refused whole: a cut one could name another file.
    if (!ResolvePicturePath(name, path)) return NULL;
    PackedDib block = loadDib(path);
    if (block == NULL) return NULL;
    HBITMAP bitmap = DibToBitmap(block);
    // Freed even when the conversion gave no bitmap, so neither outcome leaks the block.
    FreePackedDib(block);
    return bitmap;
}

static HBITMAP LoadBmpBitmap(const char* name, int cx, int cy) {
    // A bitmap resource of this name in the program wins over a file; the path is resolved only
    // when there is none.
    HBITMAP bitmap = (HBITMAP)LoadImageA(GetModuleHandleA(NULL), name, IMAGE_BITMAP, cx, cy, LR_CREATEDIBSECTION);
    if (bitmap != NULL) return bitmap;
    char path[MAX_PATH];
    if (!ResolvePicturePath(name, path)) return NULL;
    return (HBITMAP)LoadImageA(NULL, path, IMAGE_BITMAP, cx, cy, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
}

IDirectDrawSurface4* DDLoadBitmap(IDirectDraw4* directDraw, const char* name, int cx, int cy) {
    // The requested cx and cy reach only the BMP loader; JPS and MPO pictures keep their decoded
    // size.
    int isJps = IsJpsName(name);
    HBITMAP bitmap;
    if (isJps)
        bitmap = LoadDecodedBitmap(name, LoadJpsAsDib);
    else if (IsMpoName(name))
        bitmap = LoadDecodedBitmap(name, LoadMpoAsDib);
    else
        bitmap = LoadBmpBitmap(name, cx, cy);
    if (bitmap == NULL) {
        OutputDebugStringA(NotFoundText);
        return NULL;
    }

    BITMAP info;
    memset(&info, 0, sizeof info);
    // The surface is sized from the bitmap actually loaded, not from the request.
    GetObjectA(bitmap, sizeof info, &info);

    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwHeight = (DWORD)info.bmHeight;
    desc.dwWidth = (DWORD)info.bmWidth;
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;

    IDirectDrawSurface4* surface = NULL;
    HRESULT result = directDraw->CreateSurface(&desc, &surface, NULL);
    if (result != DD_OK) {
        OutputDebugStringA("Can't create surface : ");
        OutputDebugStringA(DDErrorText(result));
        OutputDebugStringA("\n");
        DeleteObject(bitmap);
        return NULL;
    }

    CopyBitmapToSurface(surface, bitmap, 0, 0, 0, 0, isJps);
    DeleteObject(bitmap);
    return surface;
}

HRESULT CopyBitmapToSurface(IDirectDrawSurface4* surface, HBITMAP bitmap, int x, int y, int width, int height,
                            int isJps) {
    if (surface == NULL || bitmap == NULL) return E_FAIL;

    // A lost surface gives no DC, so its memory is brought back before GetDC.
    surface->Restore();

    HDC memoryDc = CreateCompatibleDC(NULL);
    if (memoryDc == NULL) OutputDebugStringA("createcompatible dc failed\n");
    SelectObject(memoryDc, bitmap);

    BITMAP info;
    memset(&info, 0, sizeof info);
    GetObjectA(bitmap, sizeof info, &info);
    // Zero means the bitmap's full extent, which is how DDLoadBitmap asks for the whole picture.
    if (width == 0) width = info.bmWidth;
    if (height == 0) height = info.bmHeight;

    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
    surface->GetSurfaceDesc(&desc);
    int surfaceWidth = (int)desc.dwWidth;
    int surfaceHeight = (int)desc.dwHeight;

    HDC surfaceDc = NULL;
    HRESULT result = surface->GetDC(&surfaceDc);
    if (result == DD_OK) {
        if (isJps) {
            // A JPS file holds the right eye's view first.
            int half = width / 2;
            int halfSurface = surfaceWidth / 2;
            // The halves change places: from a bitmap 1000 wide to a surface 640 wide, columns 500
            // to 999 fill 0 to 319, and columns 0 to 499 fill 320 to 639.
            StretchBlt(surfaceDc, 0, 0, halfSurface, surfaceHeight, memoryDc, x + half, y, half, height, SRCCOPY);
            StretchBlt(surfaceDc, halfSurface, 0, halfSurface, surfaceHeight, memoryDc, x, y, half, height, SRCCOPY);
        } else {
            StretchBlt(surfaceDc, 0, 0, surfaceWidth, surfaceHeight, memoryDc, x, y, width, height, SRCCOPY);
        }
        surface->ReleaseDC(surfaceDc);
    }

    // Must come before the caller deletes the bitmap, which cannot be deleted while selected into
    // a DC.
    DeleteDC(memoryDc);
    return result;
}
