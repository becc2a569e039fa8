// The DirectDraw state that screen renderers read.
#ifndef PLATFORM_DDRAW_DDRAW_INTERNAL_H
#define PLATFORM_DDRAW_DDRAW_INTERNAL_H

#include "platform/gdi/pixmap.h"

namespace ov::ddraw {

// True while a window holds exclusive full-screen mode.
bool InExclusiveMode();

// The stereo chain's surfaces (front: left eye, back: right eye); false
// while there is none.
bool GetStereoPair(const Pixmap** front, const Pixmap** back);

}  // namespace ov::ddraw

#endif
