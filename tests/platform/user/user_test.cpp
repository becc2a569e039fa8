/*
 * Reads the test's trace file back, as raw lines or, built on those, as one string of event names
 * that a test can compare at a glance.
 */
#include <sstream>

#include "support/scenario.h"
#include "test_device.h"

namespace usertest {

std::vector<std::string> UserTest::TraceLines() const {
    std::vector<std::string> lines;
    std::istringstream in(ovtest::ReadFile(traceDir.file("trace.jsonl")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string UserTest::TraceEvents() const {
    std::string events;
    for (const std::string& line : TraceLines()) {
        ovtest::TraceLine parsed;
        // A line that fails to parse keeps its place as a marker, so it breaks the comparison
        // instead of vanishing.
        if (!ovtest::ParseTraceLine(line, &parsed)) parsed.event = "(unparsable)";
        if (!events.empty()) events += ' ';
        events += parsed.event;
    }
    return events;
}

}  // namespace usertest
