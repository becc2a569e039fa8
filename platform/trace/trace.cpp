#include "platform/trace/trace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/trace/test_outputs.h"

namespace ov {
namespace {

constexpr char kVariable[] = "OCULVIEW_TRACE";

struct TraceFile {
    std::mutex lock;
    int fd = -1;
    std::string path;
    bool opened = false;
    // Set once the exit line is out: whatever static destructors still do
    // must not follow it.
    bool closed = false;
};

TraceFile& Trace() {
    // Never destroyed: the exit handler writes after static destructors ran.
    static TraceFile* trace = new TraceFile;
    return *trace;
}

// Called with the lock held. A file that cannot be opened is tried once.
bool Open(TraceFile& trace, std::string* error) {
    if (trace.opened) return true;
    trace.opened = true;
    const char* path = getenv(kVariable);
    if (!path || !*path) return true;
    trace.path = path;
    trace.fd = OpenOutputFile(path, O_TRUNC, error);
    return trace.fd >= 0;
}

void CloseFile(TraceFile& trace) {
    if (trace.fd >= 0) ::close(trace.fd);
    trace.fd = -1;
}

// All of the line or, where the file takes only part of it, none: a line
// cut short would read as a broken event. False with errno set.
bool WriteWhole(int fd, const std::string& line) {
    off_t start = ::lseek(fd, 0, SEEK_CUR);  // -1 on a pipe, where short lines are atomic
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int error = n < 0 ? errno : ENOSPC;
            if (done > 0 && start >= 0 && ::ftruncate(fd, start) == 0) ::lseek(fd, start, SEEK_SET);
            errno = error;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

void WriteLine(const std::string& line) {
    TraceFile& trace = Trace();
    std::string failure;
    {
        std::lock_guard<std::mutex> guard(trace.lock);
        if (trace.closed) return;
        if (Open(trace, &failure)) {
            if (trace.fd < 0 || WriteWhole(trace.fd, line)) return;
            failure = "cannot write to " + trace.path + ": " + std::strerror(errno);
            // Nothing after a lost line: the trace holds every event up to it.
            CloseFile(trace);
        }
    }
    ReportOutputFailure(kVariable, failure);
}

void ExitHandler(int status, void*) {
    TraceEvent("exit").Int("code", AnOutputFailed() ? 2 : status);
    TraceFile& trace = Trace();
    {
        std::lock_guard<std::mutex> guard(trace.lock);
        CloseFile(trace);
        trace.closed = true;
    }
    // An exit handler cannot change the status by returning; the handlers
    // left after this one only free memory.
    if (AnOutputFailed()) {
        std::fflush(nullptr);
        _exit(2);
    }
}

std::atomic<uint64_t (*)()> g_clock{nullptr};

uint64_t Clock() {
    uint64_t (*now)() = g_clock.load(std::memory_order_acquire);
    return now ? now() : 0;
}

}  // namespace

void SetTraceClock(uint64_t (*now)()) { g_clock.store(now, std::memory_order_release); }

TraceEvent::TraceEvent(const char* event) {
    line_ = "{\"t\":" + std::to_string(Clock()) + ",\"event\":\"" + JsonEscape(event) + "\"";
}

TraceEvent::~TraceEvent() {
    line_ += "}\n";
    WriteLine(line_);
}

TraceEvent& TraceEvent::Str(const char* name, std::string_view value) {
    line_ += ",\"" + JsonEscape(name) + "\":\"" + JsonEscape(value) + "\"";
    return *this;
}

TraceEvent& TraceEvent::Int(const char* name, long long value) {
    line_ += ",\"" + JsonEscape(name) + "\":" + std::to_string(value);
    return *this;
}

TraceEvent& TraceEvent::StrArray(const char* name, const std::vector<std::string>& values) {
    line_ += ",\"" + JsonEscape(name) + "\":[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) line_ += ',';
        line_ += "\"" + JsonEscape(values[i]) + "\"";
    }
    line_ += "]";
    return *this;
}

bool OpenTrace(std::string* error) {
    TraceFile& trace = Trace();
    std::lock_guard<std::mutex> guard(trace.lock);
    return Open(trace, error);
}

void ReopenTrace() {
    TraceFile& trace = Trace();
    std::lock_guard<std::mutex> guard(trace.lock);
    CloseFile(trace);
    trace.opened = false;
    trace.closed = false;
}

void InstallExitTrace() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    on_exit(ExitHandler, nullptr);
}

}  // namespace ov
