// The clearing of a new pixmap, put off until its first writes show what
// they leave uncovered. A picture surface is drawn over whole as soon as it
// is made, so clearing it first would write every pixel twice.
#ifndef PLATFORM_DDRAW_DEFERRED_CLEAR_H
#define PLATFORM_DDRAW_DEFERRED_CLEAR_H

#include <vector>

#include "platform/gdi/pixmap.h"
#include "platform/win32.h"

namespace ov::ddraw {

class DeferredClear {
public:
    // `pixels` holds whatever its block held and reads as zeros from now
    // on; it must outlive this record. Pixmaps below 8 bits share bytes
    // between pixels, so they are cleared at once.
    explicit DeferredClear(Pixmap* pixels);
    DeferredClear(const DeferredClear&) = delete;
    DeferredClear& operator=(const DeferredClear&) = delete;

    bool pending() const { return pending_; }

    // Called before a write that sets every pixel of `rect`, which lies
    // inside the pixmap: those pixels need no clearing.
    void Cover(const RECT& rect);

    // Clears every pixel that no write has covered, and the bytes that pad
    // each row; called before anything reads the pixels or writes only
    // some of those in a rectangle. Nothing is pending afterwards.
    void Settle();

private:
    Pixmap* pixels_;
    bool pending_ = true;
    std::vector<RECT> covered_;
};

}  // namespace ov::ddraw

#endif
