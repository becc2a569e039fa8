// Runs a check as an unprivileged user, so that folder permissions apply
// even when the tests run as root.
#ifndef TESTS_PLATFORM_KERNEL_UNPRIVILEGED_H
#define TESTS_PLATFORM_KERNEL_UNPRIVILEGED_H

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace ovtest {

// Exit status of the child that ran `check`.
constexpr int kCannotDropPrivileges = 100;
constexpr int kCheckCrashed = 101;

inline int RunUnprivileged(const std::function<int()>& check) {
    pid_t child = fork();
    if (child < 0) return kCheckCrashed;
    if (child == 0) {
        if (geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(kCannotDropPrivileges);
        }
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : kCheckCrashed;
}

}  // namespace ovtest

#endif
