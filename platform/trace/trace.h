// The JSON-lines trace of OCULVIEW_TRACE: one object a line, each with the
// clock ("t") and the event name. Without OCULVIEW_TRACE nothing is written.
#ifndef PLATFORM_TRACE_TRACE_H
#define PLATFORM_TRACE_TRACE_H

#include <string>
#include <string_view>
#include <vector>

namespace ov {

// Builds one line; the line is written and flushed when the object dies.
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

// Opens OCULVIEW_TRACE afresh (tests call it after changing the variable).
void ReopenTrace();

// Writes the `exit` event with the process's exit status when it ends,
// whether main returns or something calls exit(). Called once by main().
void InstallExitTrace();

// JSON string escaping, without the quotes.
std::string JsonEscape(std::string_view text);

}  // namespace ov

#endif
