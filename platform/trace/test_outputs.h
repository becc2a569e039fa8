// The files the test interfaces write: the trace (OCULVIEW_TRACE), the debug
// output (OCULVIEW_DEBUG_OUTPUT) and the captures of the input script
// (OCULVIEW_SCRIPT). Nothing they record is lost without a word: one that
// cannot be opened at start-up ends the process before any window, with a
// message and status 2; a write that fails later is reported at once, and
// the process then ends with status 2 whatever its own would have been.
#ifndef PLATFORM_TRACE_TEST_OUTPUTS_H
#define PLATFORM_TRACE_TEST_OUTPUTS_H

#include <string>

namespace ov {

// Opens the trace and the debug output's file where their variables name
// one; a failure ends the process. Called once by main(), before WinMain.
void OpenTestOutputs();

// "oculview: VARIABLE: WHAT" on standard error (the first failure of each
// variable only: the rest would add nothing) and status 2 at the end.
void ReportOutputFailure(const char* variable, const std::string& what);

// Opens PATH for writing as the test interfaces' files are opened: created
// where missing (mode 0644), with `flags` added (O_TRUNC, O_APPEND), and
// without ever waiting: a FIFO that no process reads is a failure, while one
// that is read is a fine place for a trace. Returns the descriptor, whose
// writes block as usual, or -1 with the reason in *error.
int OpenOutputFile(const char* path, int flags, std::string* error);

// `written`, after reporting `error` for `variable` when it is false.
bool OutputWritten(bool written, const char* variable, const std::string& error);

// Whether any failure was reported.
bool AnOutputFailed();

}  // namespace ov

#endif
