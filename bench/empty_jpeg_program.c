/* The start-up benchmark's baseline: a program that does nothing but is
   linked with libjpeg, as the viewer is, and so loads and relocates it. */
#include <stdio.h>

#include <jpeglib.h>

int main(void) {
    struct jpeg_error_mgr errors;
    return jpeg_std_error(&errors) == &errors ? 0 : 1;
}
