// The JSON-lines trace of OCULVIEW_TRACE: one object a line, each with the
// clock ("t") and the event name. Without OCULVIEW_TRACE nothing is written.
#ifndef PLATFORM_TRACE_TRACE_H
#define PLATFORM_TRACE_TRACE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/trace/json_escape.h"

namespace ov {

// Builds one line; the line is written when the object dies, whole, in one
// write.
//   TraceEvent("window-created").Str("class", name).Int("x", 0);
class TraceEvent {
public:
    explicit TraceEvent(const char* event);
    ~TraceEvent();
    TraceEvent(const TraceEvent&) = delete;
    TraceEvent& operator=(const TraceEvent&) = delete;

    TraceEvent& Str(const char* name, std::string_view value);
    TraceEvent& Int(const char* name, long long value);
    TraceEvent& StrArray(const char* name, const std::vector<std::string>& values);

private:
    std::string line_;
};

// The clock of the lines' "t": the device's, set where the device is kept.
// The clock reads 0 until then, as it does before there is a device.
void SetTraceClock(uint64_t (*now)());

// Opens OCULVIEW_TRACE now, where it names a file; false with the reason
// when it cannot be opened. Without this the first event opens it.
bool OpenTrace(std::string* error);

// Opens OCULVIEW_TRACE afresh (tests call it after changing the variable).
void ReopenTrace();

// Writes the `exit` event with the process's exit status when it ends,
// whether main returns or something calls exit(). Called once by main().
void InstallExitTrace();

}  // namespace ov

#endif
