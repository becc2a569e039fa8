#include "loading/picture_limit.h"

#include "platform/win32.h"

int PictureExceedsLimit(unsigned long width, unsigned long height)
{
    // Beyond these the product below could wrap; no such picture fits anyway.
    if (width > PICTURE_LIMIT_BYTES || height > PICTURE_LIMIT_BYTES)
        return 1;
    unsigned long long stride = ((unsigned long long)width * 3 + 3) & ~3ULL;
    unsigned long long bytes = sizeof(BITMAPINFOHEADER) + stride * height;
    return bytes > PICTURE_LIMIT_BYTES;
}
