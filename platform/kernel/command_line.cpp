/*
 * Turns argc and argv into one command line string, and steps over the blanks at the front of such
 * a string.
 */
#include "platform/kernel/command_line.h"

#include <cstring>

namespace ov {

std::string JoinArguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i] ? argv[i] : "";
        if (i > 1) line += ' ';
        // An empty argument is quoted too, or it would vanish between two spaces.
        bool quote = !*argument || std::strpbrk(argument, " \t") != nullptr;
        if (quote) line += '"';
        line += argument;
        if (quote) line += '"';
    }
    return line;
}

// Zero is outside the skipped range, so the scan stops at the terminator.
const char* SkipLeadingBlanks(const char* commandLine) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(commandLine);
    while (*p >= 1 && *p <= 32) ++p;
    return reinterpret_cast<const char*>(p);
}

}  // namespace ov
