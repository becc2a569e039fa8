// The thread's last-error code, and how POSIX failures map onto it.
#ifndef PLATFORM_KERNEL_LAST_ERROR_H
#define PLATFORM_KERNEL_LAST_ERROR_H

#include "platform/win32.h"

namespace ov {

// The Windows error code closest to a POSIX errno value.
DWORD ErrorFromErrno(int error);

// SetLastError(ErrorFromErrno(error)).
void SetLastErrorFromErrno(int error);

}  // namespace ov

#endif
