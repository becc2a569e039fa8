#include "platform/trace/test_outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/trace/trace.h"

namespace ov {
namespace {

struct Failures {
    std::mutex lock;
    std::set<std::string> variables;
};

Failures& Reported() {
    static Failures* failures = new Failures;  // reported from exit handlers too
    return *failures;
}

// OutputDebugStringA opens the file for each text; it is opened here once
// to find out at start-up whether the texts can reach it.
bool DebugOutputReachable(std::string* error) {
    const char* target = std::getenv("OCULVIEW_DEBUG_OUTPUT");
    if (!target || !*target || std::strcmp(target, "-") == 0) return true;
    int fd = OpenOutputFile(target, O_APPEND, error);
    if (fd < 0) return false;
    close(fd);
    return true;
}

[[noreturn]] void Stop(const char* variable, const std::string& what) {
    // The report releases the lock before exit runs the handlers, which may call AnOutputFailed
    // and take it again.
    ReportOutputFailure(variable, what);
    std::exit(2);
}

}  // namespace

void OpenTestOutputs() {
    // A trace read through a pipe whose reader has gone must be a failed
    // write, reported like any other, not a silent death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    if (!OpenTrace(&error)) Stop("OCULVIEW_TRACE", error);
    if (!DebugOutputReachable(&error)) Stop("OCULVIEW_DEBUG_OUTPUT", error);
}

void ReportOutputFailure(const char* variable, const std::string& what) {
    Failures& failures = Reported();
    std::lock_guard<std::mutex> guard(failures.lock);
    // insert gives false for a variable already in the set, so a second failure prints nothing
    // even when its reason differs.
    if (!failures.variables.insert(variable).second) return;
    std::fprintf(stderr, "oculview: %s: %s\n", variable, what.c_str());
    std::fflush(stderr);
}

int OpenOutputFile(const char* path, int flags, std::string* error) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        int why = errno;
        struct stat info;
        bool fifo = why == ENXIO && stat(path, &info) == 0 && S_ISFIFO(info.st_mode);
        *error = std::string("cannot open ") + path + ": " + (fifo ? "no process reads this FIFO" : std::strerror(why));
        return -1;
    }
    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        *error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool OutputWritten(bool written, const char* variable, const std::string& error) {
    if (!written) ReportOutputFailure(variable, error);
    return written;
}

bool AnOutputFailed() {
    Failures& failures = Reported();
    std::lock_guard<std::mutex> guard(failures.lock);
    return !failures.variables.empty();
}

}  // namespace ov
