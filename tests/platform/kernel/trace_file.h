// Points OCULVIEW_TRACE at a temporary file for one test and reads it back.
#ifndef TESTS_PLATFORM_KERNEL_TRACE_FILE_H
#define TESTS_PLATFORM_KERNEL_TRACE_FILE_H

#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/scoped_env.h"
#include "platform/trace/trace.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace ovtest {

// The constructor sets the variable before reopening the trace, so events go to the new file. The
// destructor clears it and reopens again while the folder still exists, because members are
// destroyed after the destructor body.
class TraceFile {
public:
    TraceFile() {
        env_.set("OCULVIEW_TRACE", folder_.file("trace.jsonl"));
        ov::ReopenTrace();
    }
    ~TraceFile() {
        env_.unset("OCULVIEW_TRACE");
        ov::ReopenTrace();
    }

    std::vector<TraceLine> lines() const {
        std::vector<TraceLine> result;
        std::istringstream in(ReadFile(folder_.file("trace.jsonl")));
        std::string line;
        while (std::getline(in, line)) {
            TraceLine parsed;
            // Lines that do not parse are left out of the result, so its size counts parsed events
            // only.
            if (ParseTraceLine(line, &parsed)) result.push_back(parsed);
        }
        return result;
    }

private:
    TempDir folder_;
    ScopedEnv env_;
};

}  // namespace ovtest

#endif
