// OutputDebugStringA: the debugger's stream is OCULVIEW_DEBUG_OUTPUT. The
// file is opened for each text so that every write reaches it at once, even
// when the process ends abruptly, and a test may point it elsewhere any time.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32.h"

namespace {

void WriteAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += written;
        length -= size_t(written);
    }
}

}  // namespace

extern "C" void OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    const char* target = std::getenv("OCULVIEW_DEBUG_OUTPUT");
    if (!target || !*target) return;
    size_t length = std::strlen(text);
    if (std::strcmp(target, "-") == 0) {
        std::fwrite(text, 1, length, stderr);
        std::fflush(stderr);
        return;
    }
    int fd = open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    WriteAll(fd, text, length);
    close(fd);
}
