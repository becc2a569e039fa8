// A plain top-level window for in-process tests that need one (DirectDraw's
// cooperative level, message boxes' owner).
#ifndef TESTS_SUPPORT_TEST_WINDOW_H
#define TESTS_SUPPORT_TEST_WINDOW_H

#include "platform/win32.h"

namespace ovtest {

// A 640 x 480 WS_POPUP window of the class, registered with DefWindowProcA
// on first use; null when the layer cannot make one.
HWND CreateTestWindow(const char* className, const char* title);

}  // namespace ovtest

#endif
