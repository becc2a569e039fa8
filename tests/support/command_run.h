// Runs a command of the project (a script of tools/, an installed program)
// as a user would from a shell, with its output collected.
#ifndef TESTS_SUPPORT_COMMAND_RUN_H
#define TESTS_SUPPORT_COMMAND_RUN_H

#include <map>
#include <string>
#include <vector>

namespace ovtest {

struct CommandResult {
    int status = -1;  // the exit status; 128 + signal when killed
    std::string out;
    std::string err;
    std::string describe() const;
};

struct CommandRun {
    std::vector<std::string> argv;           // argv[0] is the program's path
    std::map<std::string, std::string> env;  // set over the caller's environment
    std::vector<std::string> unset;          // taken out of it
    std::string cwd;                         // empty: the caller's
};

CommandResult RunCommand(const CommandRun& run);

}  // namespace ovtest

#endif
