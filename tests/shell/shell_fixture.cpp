/*
 * Gives the tests control of the viewer's process-wide state: the program path, the trace and
 * PictureList. A TraceCapture redirects the trace for as long as it lives, and Count() goes
 * through Lines(), which reads the file anew on each call, so counts can be taken while the
 * capture is still open. The initialiser at the end selects a headless 1280x1024 screen.
 */
#include "shell/shell_fixture.h"

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "platform/trace/trace.h"
#include "shell/viewer.h"

namespace shelltest {

void PlaceProgramIn(const std::string& folder) {
    std::string program = folder + "/oculview";
    ov::SetProgramPath(program.c_str());
}

TraceCapture::TraceCapture() : path_(dir_.file("trace.jsonl")) {
    setenv("OCULVIEW_TRACE", path_.c_str(), 1);
    ov::ReopenTrace();
}

// The variable is unset before the reopen, and both happen before the members, and with them the
// trace's folder, are destroyed.
TraceCapture::~TraceCapture() {
    unsetenv("OCULVIEW_TRACE");
    ov::ReopenTrace();
}

std::vector<ovtest::TraceLine> TraceCapture::Lines() const {
    std::vector<ovtest::TraceLine> lines;
    std::ifstream in(path_);
    std::string text;
    while (std::getline(in, text)) {
        ovtest::TraceLine line;
        if (ovtest::ParseTraceLine(text, &line)) lines.push_back(line);
    }
    return lines;
}

int TraceCapture::Count(const std::string& event) const {
    int count = 0;
    for (const ovtest::TraceLine& line : Lines()) count += line.event == event;
    return count;
}

// Frees the old list first, then copies each name with strdup. The spare slot means an empty list
// still asks malloc for one pointer.
void SetPictureList(const std::vector<std::string>& names, int current) {
    FreePictureList();
    PictureList.entries = static_cast<char**>(malloc((names.size() + 1) * sizeof(char*)));
    for (size_t i = 0; i < names.size(); i++) PictureList.entries[i] = strdup(names[i].c_str());
    PictureList.count = static_cast<int>(names.size());
    PictureList.capacity = static_cast<int>(names.size() + 1);
    PictureList.current = current;
}

std::vector<std::string> PictureNames() {
    std::vector<std::string> names;
    for (int i = 0; i < PictureList.count; i++) names.push_back(PictureList.entries[i]);
    return names;
}

std::string WindowsPath(const std::string& posixPath) { return ov::ToWindowsPath(posixPath); }

}  // namespace shelltest

namespace {
// Windows made by these tests need no real screen.
const bool kHeadless = [] {
    setenv("OCULVIEW_DEVICE", "headless", 1);
    setenv("OCULVIEW_SCREEN", "1280x1024", 1);
    return true;
}();
}  // namespace
