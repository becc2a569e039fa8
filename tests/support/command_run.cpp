/*
 * Runs one command to its end and collects what it printed. RunCommand builds the environment and
 * argument arrays, forks, sends the child's output to files in a temporary folder, waits with no
 * time limit, then reads the files back before the folder goes.
 */
#include "support/command_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "support/temp_dir.h"

extern char** environ;

namespace ovtest {

std::string CommandResult::describe() const {
    return "exit status " + std::to_string(status) + "\n--- stdout\n" + out + "--- stderr\n" + err;
}

CommandResult RunCommand(const CommandRun& run) {
    std::map<std::string, std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        size_t eq = entry.find('=');
        if (eq != std::string::npos) environment[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Removal comes first, so a name in both unset and env ends up set.
    for (const std::string& name : run.unset) environment.erase(name);
    for (const auto& [name, value] : run.env) environment[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = run.argv;
    std::vector<char*> argv;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    // Output goes to files, not pipes, so a child that prints a lot cannot block on a full pipe
    // while the parent waits.
    TempDir outputs;
    const std::string outPath = outputs.file("out"), errPath = outputs.file("err");
    pid_t pid = fork();
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 means the setup before the program failed, 127 below that execve did.
        if (in < 0 || out < 0 || err < 0) _exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (!run.cwd.empty() && ::chdir(run.cwd.c_str()) != 0) _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    CommandResult result;
    // A child killed by SIGKILL, signal 9, gives 137.
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.status = 128 + WTERMSIG(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

}  // namespace ovtest
