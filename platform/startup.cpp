// The process entry point: the start-up work Windows does before WinMain,
// and the answers to --help and --version, which a Linux program gives
// before it does anything else.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/device/device.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/modules.h"
#include "platform/trace/test_outputs.h"
#include "platform/trace/trace.h"
#include "platform/win32.h"

namespace {

constexpr const char kUsage[] =
    "Usage: oculview [-R] [FILE | \"FILE WITH BLANKS\"] [SECONDS]\n"
    "       oculview --help | -h | --version\n"
    "\n"
    "Shows the stereo pictures (*.jps, *.bmp, *.mpo) of the folder the program\n"
    "was started from, full screen, one eye's view to each eye. A link to the\n"
    "program shows the link's folder: oculview-folder FOLDER sets one up.\n"
    "\n"
    "  FILE      show only this file of the program's folder\n"
    "  SECONDS   close by itself after that many seconds\n"
    "  -R        first run: offer to test the glasses, then remove the autostart\n"
    "            entry that started it\n"
    "\n"
    "Keys:\n"
    "  Page Down, Page Up   next, previous picture\n"
    "  Home, End            first, last picture\n"
    "  Enter                start or stop the slideshow\n"
    "  F1                   the file name\n"
    "  Delete               delete the picture's file (after Yes)\n"
    "  Escape, F12          quit\n"
    "  Ctrl+Alt+M           name the stereo output mode; again: the next one\n"
    "  Ctrl+Alt+Shift+M     the same, stepping back\n"
    "  Ctrl+Alt+S           swap the eyes\n"
    "  Ctrl+Alt+Right, Left move the eyes' pictures apart, together\n"
    "  Ctrl+Alt+0           no depth shift\n"
    "  Ctrl+Alt+R           the screen's own resolution or the display mode's\n"
    "\n"
    "Environment:\n"
    "  OCULVIEW_STEREO      stereo output: anaglyph (default), anaglyph-color,\n"
    "                       anaglyph-gray, anaglyph-green-magenta, anaglyph-amber-blue,\n"
    "                       side-by-side, half-side-by-side, top-bottom,\n"
    "                       half-top-bottom, row-interleaved, column-interleaved,\n"
    "                       checkerboard, frame-sequential, frame-packing,\n"
    "                       quad-buffer, left, right, none\n"
    "  OCULVIEW_RESOLUTION  native (default: each eye at the screen's resolution)\n"
    "                       or mode (the 640 x 480 display mode, scaled)\n"
    "  OCULVIEW_SWAP_EYES=1 start with the eyes swapped\n"
    "  OCULVIEW_DEVICE      sdl (default: a real window) or headless (no display)\n"
    "  OCULVIEW_SCRIPT      headless input script; OCULVIEW_TRACE, OCULVIEW_SCREEN,\n"
    "                       OCULVIEW_DEBUG_OUTPUT, OCULVIEW_MODES, OCULVIEW_FAULTS and\n"
    "                       OCULVIEW_LANGID are for tests\n"
    "\n"
    "Exit status: 0 closed, 1 a damaged JPS file, 2 a test interface failed,\n"
    "3 the input script ended, 4 no display could be opened.\n";

// The installed README lies in the documentation folder of the prefix the
// program is in; a program run from its build folder has the sources' one.
std::string ReadmePath() {
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        exe[length] = '\0';
        std::string folder(exe, std::strrchr(exe, '/') ? size_t(std::strrchr(exe, '/') - exe) : 0);
        std::string installed = folder + "/../share/doc/oculview/README.md";
        char resolved[PATH_MAX];
        if (realpath(installed.c_str(), resolved)) return resolved;
    }
#ifdef OCULVIEW_SOURCE_README
    if (access(OCULVIEW_SOURCE_README, R_OK) == 0) return OCULVIEW_SOURCE_README;
#endif
    return std::string();
}

// Writes the answer and gives the process's status: a write that fails (a
// full disk, a closed pipe) is said, never reported as success.
int Answer(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "oculview: cannot write to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// --help, -h or --version anywhere on the line is answered; every other
// argument goes to the viewer as it is.
bool AnswerOption(int argc, char** argv, int* status) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            *status = Answer("oculview " OCULVIEW_VERSION "\n");
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::string readme = ReadmePath();
            std::string more = "\nMore in the manual page oculview(1)";
            more += readme.empty() ? " and the README that comes with the sources.\n" : " and in " + readme + ".\n";
            *status = Answer(kUsage + more);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    if (AnswerOption(argc, argv, &status)) return status;

    ov::SetProgramPath(argc > 0 ? argv[0] : nullptr);
    ov::InstallExitTrace();
    ov::OpenTestOutputs();
    std::string line = ov::JoinArguments(argc, argv);
    const char* start = ov::SkipLeadingBlanks(line.c_str());
    status = WinMain(ov::ProgramInstance(), nullptr, &line[size_t(start - line.c_str())], SW_SHOWDEFAULT);
    return ov::DeviceUnavailable() ? ov::kNoDeviceStatus : status;
}
