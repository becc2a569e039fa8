// MessageBeep's sound: a short tone through SDL audio, where an audio
// device can be opened.
#ifndef PLATFORM_DEVICE_SDL_BEEP_TONE_H
#define PLATFORM_DEVICE_SDL_BEEP_TONE_H

#include "platform/device/sdl/sdl_library.h"

#include <vector>

namespace ov::sdl {

class BeepTone {
public:
    ~BeepTone();
    // Plays the tone from its start (a beep during a beep restarts it).
    // Audio is opened at the first beep; when that fails, beeps are silent.
    void play();
    bool audible() const { return device_ != 0; }

private:
    bool open();

    bool tried_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::vector<Sint16> samples_;
};

// The tone's samples: mono, `rate` Hz, faded in and out so it does not click.
std::vector<Sint16> MakeTone(int rate, int frequency, int milliseconds);

}  // namespace ov::sdl

#endif
