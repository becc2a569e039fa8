// The input calls: what a device feeds into the layer, which USER defines.
// All of it lands on the active window: the topmost modal box or dialog,
// else the focused window.
#ifndef PLATFORM_DEVICE_INPUT_H
#define PLATFORM_DEVICE_INPUT_H

#include <functional>

#include "platform/stereo/stereo.h"
#include "platform/win32.h"

namespace ov::input {

HWND ActiveWindow();

// A key press: WM_KEYDOWN (repeat true for auto-repeat) then, on release,
// WM_KEYUP. Boxes and dialogs answer Enter, Escape, Tab, Y and N themselves.
void KeyDown(UINT vk, bool repeat = false);
void KeyUp(UINT vk);
void PressKey(UINT vk);  // KeyDown then KeyUp

// Presses the button with that control id in the active dialog or message
// box; false when there is none.
bool ClickControl(int id);

// The close box of the active window: IDCANCEL for a dialog or box,
// WM_CLOSE for an application window.
void CloseActiveWindow();

// Pointer moved to / pressed at desktop coordinates: WM_SETCURSOR and
// WM_MOUSEMOVE to the window beneath; a press on a box's button presses it.
void MouseMove(int x, int y);
void MouseButton(int x, int y, bool down);

void ActivateApp(bool active);

// The stereo driver's keys, each change named on screen for a while: the
// mode `next` gives for the current one (the device knows which it can
// show), the eyes exchanged, and the other output resolution (the screen's
// own or the display mode's).
void StepStereoMode(const std::function<stereo::Mode(stereo::Mode current)>& next);
// The mode and eye swap the stereo driver remembered from an earlier run,
// put in place before anything is shown.
void RecallStereoSettings(const stereo::Settings& settings);
void ExchangeEyes();
// The eyes' pictures moved `presses` further apart (negative: together), or
// with 0 back to no shift at all.
void ShiftDepth(int presses);
void SwitchResolution();

// The session asked the program to end (SIGTERM, the window manager).
void RequestQuit();

}  // namespace ov::input

#endif
