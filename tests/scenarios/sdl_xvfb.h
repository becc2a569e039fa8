// The real sdl device under a private X server: Xvfb on a free display, the
// viewer started on it, keys and clicks sent with xdotool, and the X
// screen read back with ImageMagick's import.
#ifndef TESTS_SCENARIOS_SDL_XVFB_H
#define TESTS_SCENARIOS_SDL_XVFB_H

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/image.h"
#include "support/scenario.h"

namespace ovtest::xvfb {

// A program on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

class Server {
public:
    Server(int width, int height);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool ok() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Runs an X client (xdotool, import) to its end; its exit status.
    int run(const std::vector<std::string>& argv, std::string* output = nullptr) const;
    // xdotool with these arguments; true on success.
    bool xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr) const;
    bool screenshot(const std::string& path, Image* image) const;

private:
    pid_t pid_ = -1;
    int width_;
    int height_;
    std::string display_;
    std::string error_;
};

// A window manager (openbox unless named) managing the server's windows for
// as long as this lives; ok() false where it is not installed (the test then
// skips).
class WindowManager {
public:
    explicit WindowManager(const Server& server, const std::string& name = "openbox");
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool ok() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// The viewer on the server's display with the sdl device.
class Viewer {
public:
    Viewer(const Server& server, const Scenario& scenario, const std::vector<std::string>& args,
           const std::map<std::string, std::string>& env = {});
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    pid_t pid() const { return pid_; }
    std::vector<TraceLine> trace() const;
    int count(const std::string& event) const;
    // Waits until the trace holds at least `count` lines of `event`.
    bool waitFor(const std::string& event, int count = 1, int timeoutMs = 20000) const;
    // Waits for the process to end: its exit status, or -1 after the timeout.
    int waitExit(int timeoutMs = 20000);
    // Waits until the process stops itself (a pause point of OCULVIEW_FAULTS);
    // false after the timeout or where it ended instead.
    bool waitStopped(int timeoutMs = 20000);
    // Lets a stopped process go on.
    void resume();
    std::string stdErr() const;
    std::string describe() const;

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string tracePath_;
    std::string errPath_;
};

// The headless capture of a display-mode frame as the sdl device shows it
// on a screen of width x height: scaled with its aspect kept, black bars.
Image FitToScreen(const Image& frame, int width, int height);

struct Difference {
    double offPixels = 1;    // fraction of pixels off by more than 48 in a channel
    double meanError = 255;  // mean absolute channel difference
    std::string describe() const;
};
Difference Compare(const Image& a, const Image& b);

// Takes screenshots until one is within tolerance of `expected` (the
// screen may still be catching up) or the time is up; the last difference.
Difference ScreenMatches(const Server& server, const Image& expected, const std::string& path, int timeoutMs = 8000);
bool Close(const Difference& d);

// Centres of the push buttons drawn in a region of a screenshot, left to
// right: found by their raised edge, a white top line over the face grey.
std::vector<std::pair<int, int>> FindButtons(const Image& screen, int left, int top, int right, int bottom);

// Waits until the screen shows at least `count` push buttons (a box or
// dialog has come up); their centres, left to right.
std::vector<std::pair<int, int>> WaitForButtons(const Server& server, const std::string& path, size_t count,
                                                int timeoutMs = 10000);

// Presses Delete once the viewer's first picture is on show, then waits for
// the box and at least `count` push buttons on screen: their centres, left
// to right; empty where the picture or the box did not come.
std::vector<std::pair<int, int>> OpenTheDeleteBox(const Server& server, const Viewer& viewer, const std::string& path,
                                                  size_t count);

}  // namespace ovtest::xvfb

#endif
