#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/read_files.h"
#include "platform/win32.h"

extern "C" FILE* OpenFileStream(LPCSTR path, LPCSTR mode) {
    if (!path || !mode) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    FILE* stream = nullptr;
    if (mode[0] == 'r') {
        // Reading goes through the layer's own opening, which takes only
        // regular files and never waits on one that is not.
        int fd = ov::OpenFileNamedForReading(path, std::strchr(mode, '+') ? O_RDWR : O_RDONLY);
        if (fd >= 0) {
            stream = fdopen(fd, mode);
            if (!stream) {
                int error = errno;
                close(fd);
                errno = error;
            }
        }
    } else {
        stream = std::fopen(ov::ResolvePosixPath(path).c_str(), mode);
    }
    if (!stream) ov::SetLastErrorFromErrno(errno);
    return stream;
}
