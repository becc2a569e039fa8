// What the screen shows while a display mode is set: each eye's picture at
// the screen's own resolution (native), or the mode's surfaces scaled up as
// the mode itself looks (mode). Set by OCULVIEW_RESOLUTION and the driver's
// key; the surfaces the program draws into are the same either way.
#ifndef PLATFORM_STEREO_OUTPUT_RESOLUTION_H
#define PLATFORM_STEREO_OUTPUT_RESOLUTION_H

namespace ov::stereo {

enum class Resolution { Native, Mode };

// OCULVIEW_RESOLUTION, read once. An unknown value ends the process with
// status 2 and a one-line message.
Resolution CurrentResolution();
void SetCurrentResolution(Resolution resolution);
// Reads OCULVIEW_RESOLUTION again (tests).
void ReloadResolution();
const char* ResolutionName(Resolution resolution);

}  // namespace ov::stereo

#endif
