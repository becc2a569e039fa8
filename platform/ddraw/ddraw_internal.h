// The DirectDraw state the screen's frame is made of, for ddraw/ itself (USER
// is handed the stereo chain's calls while it holds the display) and tests.
#ifndef PLATFORM_DDRAW_DDRAW_INTERNAL_H
#define PLATFORM_DDRAW_DDRAW_INTERNAL_H

#include <cstdint>
#include <memory>

#include "platform/gdi/pixmap.h"

namespace ov::ddraw {

// True while a window holds exclusive full-screen mode.
bool InExclusiveMode();

// The stereo chain's surfaces (front: left eye, back: right eye); false
// while there is none. `version` changes whenever their pixels do.
bool GetStereoPair(const Pixmap** front, const Pixmap** back, uint64_t* version = nullptr);

// The stereo chain's surfaces as a frame is to show them: their pixels,
// shared until a surface is next written (it then goes on in fresh storage
// and the shared pixels stay as they were). False while there is no chain;
// null pixmaps when out of memory.
bool ShareStereoPair(std::shared_ptr<const Pixmap>* front, std::shared_ptr<const Pixmap>* back);

// A surface of the stereo chain was drawn into.
void StereoPairChanged();

}  // namespace ov::ddraw

#endif
