/*
 * Traces every beep, then sounds it if there is a device.
 */
#include "platform/device/device.h"
#include "platform/trace/trace.h"
#include "platform/win32.h"

extern "C" BOOL MessageBeep(UINT) {
    ov::TraceEvent("beep");
    if (ov::Device* device = ov::GetDeviceOrNull()) device->beep();
    return TRUE;
}
