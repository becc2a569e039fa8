// Runs the real viewer binary headless, as a user would start it: a copy of
// it in a fresh picture folder, a script for input, and the trace, debug
// output and captures collected in a separate work folder.
#ifndef TESTS_SUPPORT_SCENARIO_H
#define TESTS_SUPPORT_SCENARIO_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace ovtest {

struct TraceLine {
    long long t = 0;
    std::string event;
    std::map<std::string, std::string> strings;
    std::map<std::string, long long> numbers;
    std::map<std::string, std::vector<std::string>> arrays;
    std::string raw;

    std::string str(const std::string& name) const;
    long long num(const std::string& name) const;  // -1 when absent
};

// One JSON object of the trace; false when the line is not one.
bool ParseTraceLine(const std::string& line, TraceLine* result);

struct RunResult {
    int exitStatus = -1;  // the process's exit status; 128 + signal when killed
    bool timedOut = false;
    long peakResidentKiB = -1;  // the most of the process's memory that was resident at once
    std::string stdOut;
    std::string stdErr;
    std::string debugOutput;
    std::vector<TraceLine> trace;

    std::vector<std::string> events() const;
    // The events in order, without the clock: "window-created window-destroyed exit".
    std::string eventList() const;
    const TraceLine* first(const std::string& event) const;
    std::vector<const TraceLine*> all(const std::string& event) const;
    // Index of the first line with that event at or after `from`; -1 if none.
    int indexOf(const std::string& event, int from = 0) const;
    // Everything, for failure messages.
    std::string describe() const;
};

class Scenario {
public:
    Scenario();

    // The program folder: holds the copy of the viewer ("oculview").
    const std::string& folder() const { return pictures_.path(); }
    std::string path(const std::string& name) const { return pictures_.file(name); }
    std::string viewer() const { return pictures_.file("oculview"); }
    // A folder outside the program folder for captures and other files.
    std::string work(const std::string& name) const { return work_.file(name); }

    Scenario& script(const std::string& text);
    Scenario& args(const std::vector<std::string>& arguments);
    Scenario& env(const std::string& name, const std::string& value);
    Scenario& unsetEnv(const std::string& name);
    Scenario& cwd(const std::string& directory);
    Scenario& timeoutSeconds(int seconds);
    // Start the viewer through this path instead of the copy (a link, say).
    Scenario& program(const std::string& path);

    RunResult run();

    // The colour at the centre of one eye (0 left, 1 right) of the `eyes`
    // capture written to work(name + ".png"); 0xDEADBEEF when there is none.
    uint32_t eyeCentre(const std::string& name, int eye = 0) const;

private:
    TempDir pictures_;
    TempDir work_;
    std::string script_;
    bool hasScript_ = false;
    std::vector<std::string> args_;
    std::map<std::string, std::string> env_;
    std::vector<std::string> unset_;
    std::string cwd_;
    std::string program_;
    int timeout_ = 120;
};

}  // namespace ovtest

#endif
