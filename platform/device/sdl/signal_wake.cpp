/*
 * Turns SIGINT and SIGTERM into a byte on a pipe that poll can wait on, then hands the signal to
 * the handler found at install time. The pipe and saved handlers are process-wide; once the pipe
 * exists, later installs return the same descriptor.
 */
#include "platform/device/sdl/signal_wake.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace ov::sdl {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

int g_pipe[2] = {-1, -1};
struct sigaction g_previous[2];

void Wake(int signal, siginfo_t* info, void* context) {
    // The signal can land between a failed call and its look at errno, so the write here must not
    // change it.
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: a full pipe already holds a wake.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] != signal) continue;
        const struct sigaction& before = g_previous[i];
        if (before.sa_flags & SA_SIGINFO) {
            if (before.sa_sigaction) before.sa_sigaction(signal, info, context);
        } else if (before.sa_handler == SIG_DFL) {
            // Nobody took the signal: it ends the process as it would have.
            ::signal(signal, SIG_DFL);
            // The signal is blocked while its handler runs, so this one stays pending and takes
            // effect on return.
            raise(signal);
        } else if (before.sa_handler != SIG_IGN) {
            before.sa_handler(signal);
        }
    }
}

}  // namespace

int InstallSignalWake() {
    if (g_pipe[0] >= 0) return g_pipe[0];
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return -1;
    }
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        // Saved before Wake goes in, because Wake may run at once and reads this entry.
        sigaction(kSignals[i], nullptr, &g_previous[i]);
        // A signal the process was started ignoring stays ignored.
        if (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN) continue;
        struct sigaction wake {};
        wake.sa_sigaction = Wake;
        wake.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&wake.sa_mask);
        sigaction(kSignals[i], &wake, nullptr);
    }
    return g_pipe[0];
}

void DrainSignalWake() {
    char bytes[64];
    // The pipe is non-blocking, so read fails once it is empty and ends the loop instead of
    // hanging.
    while (g_pipe[0] >= 0 && read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace ov::sdl
