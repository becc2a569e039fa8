// The layer's side of the device seam: what is to be seen, gathered into one
// frame and handed over when the message loop has nothing left to do, so
// that a frame never shows half of the program's drawing.
#ifndef PLATFORM_USER_SCREEN_FRAME_H
#define PLATFORM_USER_SCREEN_FRAME_H

#include <cstdint>
#include <memory>
#include <string>

#include "platform/device/frame.h"

namespace ov::user {

// What the display shows while a program holds it exclusively: DirectDraw's
// stereo chain, whose calls it sets here for that time (null: the desktop).
struct ExclusiveDisplay {
    // The chain's surfaces (front: left eye); false while there is none.
    // `version` changes whenever their pixels do.
    bool (*pair)(const Pixmap** front, const Pixmap** back, uint64_t* version);
    // Their pixels as a frame is to show them, shared until a surface is
    // next written; null pixmaps when out of memory.
    bool (*share)(std::shared_ptr<const Pixmap>* front, std::shared_ptr<const Pixmap>* back);
};
void SetExclusiveDisplay(const ExclusiveDisplay* display);

// Something on screen changed; the next frame shows it.
void ScreenChanged();

// Hands the device a new frame if anything changed since the last one. The
// trace's `present` marks a frame whose eye views changed.
void PresentFrame();

// The clock time at which the screen changes of itself (the stereo driver's
// label goes away), or kNoDeadline.
uint64_t NextScreenChange();

// The stereo driver's note of a changed setting, shown for `ms`.
void ShowLabel(const std::string& text, uint64_t ms);

// The frame as it would be handed over now.
std::shared_ptr<const Frame> BuildFrame();

// Forgets the label and the last frame (tests).
void ResetScreenFrameForTesting();

}  // namespace ov::user

#endif
