// Multi-picture files (*.mpo), as stereo cameras write them: the first two
// views of the scene decoded side by side into one packed DIB, left eye first.
#ifndef VIEWER_LOADING_MPO_DECODER_H
#define VIEWER_LOADING_MPO_DECODER_H

#include "loading/picture.h"

// Null when the file cannot be opened or holds no stereo pair the viewer can
// show; the reason goes to the debug output. Never ends the process.
PackedDib LoadMpoAsDib(const char* path);

// Whether the name's extension is MPO, in any case.
int IsMpoName(const char* name);

#endif
