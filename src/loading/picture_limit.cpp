#include "loading/picture_limit.h"

#include "platform/win32.h"

// The platform's limit of one picture's pixels.
static const unsigned long long PictureLimitBytes = 1ULL << 30;

int PictureExceedsLimit(unsigned long width, unsigned long height) {
    // Beyond these the product below could wrap; no such picture fits anyway.
    if (width > PictureLimitBytes || height > PictureLimitBytes) return 1;
    unsigned long long stride = ((unsigned long long)width * 3 + 3) & ~3ULL;
    unsigned long long bytes = sizeof(BITMAPINFOHEADER) + stride * height;
    return bytes > PictureLimitBytes;
}
