// Until the device area links on its own, the GDI tests only need the
// screen-mode state, never a device. A weak definition keeps the linker
// from pulling the whole device in; the real one wins once it is linked.
#include <cstdlib>

#include "platform/device/device.h"

namespace ov {
__attribute__((weak)) Device& GetDevice() { std::abort(); }
}  // namespace ov
