// SDL's wake-up events can reach the X server after their window has gone.
// The error that comes back must not end the program, even where it is read
// only as SDL closes its connections at exit; any other X error still does.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/device/sdl_factory.h"

// Last: Xlib defines None, which the headers above use as a name.
#include <SDL.h>
#include <X11/Xlib.h>

namespace {

// Xvfb on a display it picks itself; display() is empty when it did not start.
class Server {
public:
    Server() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(fds[1]).c_str(), "-screen", "0", "320x240x24",
                   "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        // The number comes with a line break, perhaps in pieces.
        std::string number;
        char c;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Server() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

enum class Request { kSendEvent, kMapWindow };

template <typename T>
T Symbol(void* library, const char* name) {
    return reinterpret_cast<T>(dlsym(library, name));
}

// In a child process: the sdl device opened on `display`, then a request on
// a connection of the child's own for a window that was just destroyed,
// whose error is read only after SDL has quit. The child's exit status.
int RequestForAGoneWindow(const std::string& display, Request request) {
    pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::unique_ptr<ov::Device> device = ov::CreateSdlDevice();
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY);
        if (!device || !x11) _exit(10);
        auto openDisplay = Symbol<Display* (*)(const char*)>(x11, "XOpenDisplay");
        auto rootWindow = Symbol<Window (*)(Display*)>(x11, "XDefaultRootWindow");
        auto createWindow =
            Symbol<Window (*)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long)>(
                x11, "XCreateSimpleWindow");
        auto destroyWindow = Symbol<int (*)(Display*, Window)>(x11, "XDestroyWindow");
        auto sendEvent = Symbol<Status (*)(Display*, Window, Bool, long, XEvent*)>(x11, "XSendEvent");
        auto mapWindow = Symbol<int (*)(Display*, Window)>(x11, "XMapWindow");
        auto sync = Symbol<int (*)(Display*, Bool)>(x11, "XSync");
        Display* own = openDisplay(display.c_str());
        if (!own) _exit(11);
        Window window = createWindow(own, rootWindow(own), 0, 0, 1, 1, 0, 0, 0);
        destroyWindow(own, window);
        if (request == Request::kSendEvent) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.format = 32;
            sendEvent(own, window, False, NoEventMask, &event);
        } else {
            mapWindow(own, window);
        }
        SDL_Quit();
        sync(own, False);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SdlXErrors, AnEventForAWindowThatIsGoneDoesNotEndTheProgram) {
    Server server;
    if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
    EXPECT_EQ(RequestForAGoneWindow(server.display(), Request::kSendEvent), 0);
    // Xlib's default handler ends the process with status 1.
    EXPECT_EQ(RequestForAGoneWindow(server.display(), Request::kMapWindow), 1);
}

}  // namespace
