// Fault injection for tests: OCULVIEW_FAULTS names calls that fail, e.g.
// "SetDisplayMode,CreateSurface.offscreen@2" (the second off-screen
// CreateSurface only).
#ifndef PLATFORM_FAULTS_FAULTS_H
#define PLATFORM_FAULTS_FAULTS_H

namespace ov {

// Counts one call of `name` and tells whether it is to fail.
bool FaultFires(const char* name);

// Test seam: replaces the fault list (the same syntax as OCULVIEW_FAULTS) and
// resets the call counts. Null reads OCULVIEW_FAULTS again.
void SetFaults(const char* faultList);

}  // namespace ov

#endif
