/*
 * Opens the trace and then the debug output at start-up, and keeps the set of variables whose
 * output has failed. Stop and OutputWritten both report through ReportOutputFailure, and
 * AnOutputFailed reads the same set under the same lock.
 */
#include "platform/trace/test_outputs.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/kernel/debug_output.h"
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

[[noreturn]] void Stop(const char* variable, const std::string& what) {
    // The report releases the lock before exit runs the handlers, which may call AnOutputFailed
    // and take it again.
    ReportOutputFailure(variable, what);
    std::exit(2);
}

}  // namespace

void OpenTestOutputs() {
    std::string error;
    if (!OpenTrace(&error)) Stop("OCULVIEW_TRACE", error);
    if (!TryDebugOutput(&error)) Stop("OCULVIEW_DEBUG_OUTPUT", error);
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
