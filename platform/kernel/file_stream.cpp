#include <cerrno>
#include <cstdio>

#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/win32.h"

extern "C" FILE* OpenFileStream(LPCSTR path, LPCSTR mode) {
    if (!path || !mode) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    FILE* stream = std::fopen(ov::ToPosixPath(path).c_str(), mode);
    if (!stream) ov::SetLastErrorFromErrno(errno);
    return stream;
}
