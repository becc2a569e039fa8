// The command line WinMain receives, built from main()'s arguments.
#ifndef PLATFORM_KERNEL_COMMAND_LINE_H
#define PLATFORM_KERNEL_COMMAND_LINE_H

#include <string>

namespace ov {

// argv[1..] joined with single blanks; an argument that is empty or holds a
// blank or tab is put in double quotes.
std::string JoinArguments(int argc, const char* const* argv);

// What the Windows start-up code passes on after the program name: the
// characters with codes 1 to 32 at the front are skipped.
const char* SkipLeadingBlanks(const char* commandLine);

}  // namespace ov

#endif
