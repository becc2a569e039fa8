// Shared helpers of the shell's unit tests: a program folder to put the
// viewer "in", the trace read back, and a picture list set up by hand.
#ifndef TESTS_SHELL_SHELL_FIXTURE_H
#define TESTS_SHELL_SHELL_FIXTURE_H

#include <string>
#include <vector>

#include "support/scenario.h"
#include "support/temp_dir.h"

namespace shelltest {

// Makes the layer report `folder`/oculview as the program's file.
void PlaceProgramIn(const std::string& folder);

// Sends the layer's trace to a fresh file; Lines() reads it back.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    std::vector<ovtest::TraceLine> Lines() const;
    int Count(const std::string& event) const;

private:
    ovtest::TempDir dir_;
    std::string path_;
};

// Replaces the picture list with copies of these names, current at `current`.
void SetPictureList(const std::vector<std::string>& names, int current);
std::vector<std::string> PictureNames();

// The Windows form of a POSIX path, as the viewer sees it.
std::string WindowsPath(const std::string& posixPath);

}  // namespace shelltest

#endif
