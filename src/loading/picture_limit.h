// How large a picture the viewer decodes: one whose 24-bit packed DIB fits
// the 1 GiB the platform holds a picture's pixels in. A decoder asks right
// after reading the frame size, before it takes memory for pixels, so that a
// small file claiming a huge frame is refused at once.
#ifndef VIEWER_LOADING_PICTURE_LIMIT_H
#define VIEWER_LOADING_PICTURE_LIMIT_H

// Non-zero when a width x height picture's 24-bit packed DIB (header and
// rows padded to 4 bytes) would exceed 1 GiB.
int PictureExceedsLimit(unsigned long width, unsigned long height);

#endif
