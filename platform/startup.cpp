// The process entry point: the start-up work Windows does before WinMain.
#include <string>

#include "platform/kernel/command_line.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/process_heap.h"
#include "platform/trace/test_outputs.h"
#include "platform/trace/trace.h"
#include "platform/win32.h"

// Sets up the heap, program path, exit trace and test outputs before running WinMain, whose result
// becomes the exit code. WinMain gets a writable pointer into `line`, which stays alive until it
// returns.
int main(int argc, char** argv) {
    ov::ConfigureProcessHeap();
    ov::SetProgramPath(argc > 0 ? argv[0] : nullptr);
    ov::InstallExitTrace();
    ov::OpenTestOutputs();
    std::string line = ov::JoinArguments(argc, argv);
    const char* start = ov::SkipLeadingBlanks(line.c_str());
    return WinMain(ov::ProgramInstance(), nullptr, &line[size_t(start - line.c_str())], SW_SHOWDEFAULT);
}
