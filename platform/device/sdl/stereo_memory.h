// What the stereo driver's keys chose, kept from run to run as a stereo
// driver keeps it: the file `stereo` in $XDG_CONFIG_HOME/oculview/ (else
// ~/.config/oculview/), lines of `name=value`:
//
//     mode=side-by-side
//     swap-eyes=yes
//     depth-shift=-3        (driver-key presses, + apart, - together)
//
// Read back only where OCULVIEW_STEREO does not name a mode.
#ifndef PLATFORM_DEVICE_SDL_STEREO_MEMORY_H
#define PLATFORM_DEVICE_SDL_STEREO_MEMORY_H

#include <string>

#include "platform/stereo/stereo.h"

namespace ov::sdl {

// The file's path; empty where there is no configuration folder to keep it in.
std::string StereoMemoryPath();

// Settings from the file's text; false with `error` naming the line where it
// is not all understood (the file is then not used at all).
bool ParseStereoMemory(const std::string& text, stereo::Settings* settings, std::string* error);
std::string FormatStereoMemory(const stereo::Settings& settings);

// The remembered settings; false where there are none, or (with one line on
// standard error saying why) where the file is broken and is ignored.
bool RecallStereo(stereo::Settings* settings);
// Replaces the file at once as a whole; a failure is said on standard error
// and changes nothing else.
bool RememberStereo(const stereo::Settings& settings);

}  // namespace ov::sdl

#endif
