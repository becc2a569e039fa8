/*
 * Decides which named calls are to fail, from a comma-separated list. The list is parsed into one
 * process-wide state on the first query, or whenever SetFaults replaces it, and each query then
 * counts its name and compares the count with the entries.
 */
#include "platform/faults/faults.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace ov {
namespace {

struct Fault {
    std::string name;
    long nth;  // 0: every call
};

struct FaultState {
    bool loaded = false;
    std::vector<Fault> faults;
    std::map<std::string, long> calls;
};

FaultState& State() {
    static FaultState state;
    return state;
}

void Parse(const char* faultList, FaultState& state) {
    state.faults.clear();
    state.calls.clear();
    state.loaded = true;
    if (!faultList) return;
    std::string text(faultList);
    size_t start = 0;
    // The last item moves start past the end, which stops the loop; empty items are skipped.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        if (!item.empty()) {
            Fault fault{item, 0};
            size_t at = item.find('@');
            if (at != std::string::npos) {
                fault.name = item.substr(0, at);
                fault.nth = std::strtol(item.c_str() + at + 1, nullptr, 10);
                // Counts start at 1, so -1 matches none; "A@0" and "A@x" both end here.
                if (fault.nth <= 0) fault.nth = -1;  // never fires
            }
            state.faults.push_back(fault);
        }
        start = end + 1;
    }
}

}  // namespace

bool FaultFires(const char* name) {
    FaultState& state = State();
    if (!state.loaded) Parse(std::getenv("OCULVIEW_FAULTS"), state);
    if (state.faults.empty()) return false;
    // Counted before comparing, so "A@2" fires on the second call alone.
    long call = ++state.calls[name];
    for (const Fault& fault : state.faults) {
        if (fault.name == name && (fault.nth == 0 || fault.nth == call)) return true;
    }
    return false;
}

void SetFaults(const char* faultList) {
    FaultState& state = State();
    if (faultList) {
        Parse(faultList, state);
    } else {
        Parse(std::getenv("OCULVIEW_FAULTS"), state);
    }
}

}  // namespace ov
