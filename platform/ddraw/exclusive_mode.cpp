// Exclusive full-screen mode and the desktop's return when it ends, however
// the process ends.
#include <stdlib.h>

#include "platform/ddraw/ddraw_internal.h"
#include "platform/ddraw/ddraw_objects.h"
#include "platform/device/device.h"
#include "platform/device/screen_mode.h"
#include "platform/trace/trace.h"
#include "platform/user/screen_frame.h"
#include "platform/user/window_list.h"

namespace ov::ddraw {
namespace {

// Plain globals: they must still be valid while exit handlers run.
DirectDrawObject* g_owner = nullptr;
bool g_exitHandlerInstalled = false;
uint64_t g_pairVersion = 1;

void RestoreDesktop() {
    user::SetExclusiveDisplay(nullptr);
    ClearDisplayModeState();
    user::InvalidateAllWindows();
    TraceEvent("display-restored");
}

// A process that ends while holding exclusive mode (the JPEG library's
// fatal errors call exit) still gives the desktop back. Registered after
// the trace's own exit handler, so it runs before it and the trace shows
// `display-restored` ahead of `exit`.
void RestoreAtExit(int, void*) {
    if (!g_owner) return;
    g_owner = nullptr;
    RestoreDesktop();
}

}  // namespace

DirectDrawObject* ExclusiveOwner() { return g_owner; }

void BeginExclusiveMode(DirectDrawObject* owner) {
    static const user::ExclusiveDisplay kStereoChain{GetStereoPair, ShareStereoPair};
    g_owner = owner;
    user::SetExclusiveDisplay(&kStereoChain);
    if (!g_exitHandlerInstalled) {
        g_exitHandlerInstalled = true;
        on_exit(RestoreAtExit, nullptr);
    }
}

void EndExclusiveMode(DirectDrawObject* owner) {
    if (!owner || g_owner != owner) return;
    g_owner = nullptr;
    RestoreDesktop();
}

bool InExclusiveMode() { return g_owner != nullptr; }

bool GetStereoPair(const Pixmap** front, const Pixmap** back, uint64_t* version) {
    Surface* chain = g_owner ? g_owner->chain() : nullptr;
    if (!chain || !chain->back()) return false;
    if (front) *front = &chain->pixels();
    if (back) *back = &chain->back()->pixels();
    if (version) *version = g_pairVersion;
    return true;
}

bool ShareStereoPair(std::shared_ptr<const Pixmap>* front, std::shared_ptr<const Pixmap>* back) {
    Surface* chain = g_owner ? g_owner->chain() : nullptr;
    if (!chain || !chain->back()) return false;
    *front = chain->Share();
    *back = chain->back()->Share();
    return true;
}

void StereoPairChanged() {
    ++g_pairVersion;
    user::ScreenChanged();
}

}  // namespace ov::ddraw
