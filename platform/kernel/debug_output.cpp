// OutputDebugStringA: the debugger's stream is OCULVIEW_DEBUG_OUTPUT. The
// file is opened for each text so that every write reaches it at once, even
// when the process ends abruptly, and a test may point it elsewhere any time.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/trace/test_outputs.h"
#include "platform/win32.h"

namespace {

constexpr char kVariable[] = "OCULVIEW_DEBUG_OUTPUT";

// True when every byte went out; errno tells why not.
bool WriteAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text += written;
        length -= size_t(written);
    }
    return true;
}

std::string Why(const char* doing, const char* target) {
    return std::string(doing) + " " + target + ": " + std::strerror(errno);
}

}  // namespace

extern "C" void OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    const char* target = std::getenv(kVariable);
    if (!target || !*target) return;
    size_t length = std::strlen(text);
    if (std::strcmp(target, "-") == 0) {
        if (std::fwrite(text, 1, length, stderr) != length || std::fflush(stderr) != 0)
            ov::ReportOutputFailure(kVariable, "cannot write to standard error");
        return;
    }
    std::string error;
    int fd = ov::OpenOutputFile(target, O_APPEND, &error);
    if (fd < 0) {
        ov::ReportOutputFailure(kVariable, error);
        return;
    }
    if (!WriteAll(fd, text, length)) ov::ReportOutputFailure(kVariable, Why("cannot write to", target));
    close(fd);
}
