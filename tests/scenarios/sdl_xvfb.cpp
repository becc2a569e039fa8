/*
 * Starts Xvfb, a window manager and the viewer as child processes, then drives and inspects them
 * for a test. A Server owns the display, and its name reaches the other programs as DISPLAY
 * through Environment and Spawn. Input goes in through xdotool. Results come back two ways: Viewer
 * polls the trace file the viewer writes, and screenshots are compared with an expected picture or
 * searched for buttons. The Server has to be up before the objects that use its display and must
 * outlive them, because its destructor ends Xvfb.
 */
#include "scenarios/sdl_xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

// POSIX leaves it to the program to declare environ, so no header can be relied on for it.
extern char** environ;

namespace ovtest::xvfb {
namespace {

using Clock = std::chrono::steady_clock;

// Area taken by a button already found: left and top lie inside it, right and bottom just past its
// end.
struct Box {
    int left, top, right, bottom;
};

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Builds the null-terminated array that the exec family expects. The pointers lead into `strings`,
// so that vector must outlive the result and stay unchanged while it is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The caller's environment without the viewer's own variables, plus `extra`.
std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
    // A map keeps one value per name, so a later assignment replaces an earlier one instead of
    // adding a second entry.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // The first equals sign splits the entry, so a value may hold more of them: "A=b=c" gives
        // the name A and the value "b=c".
        size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        std::string name = entry.substr(0, eq);
        // rfind with position 0 tests for a prefix. Dropping the locale names keeps the machine's
        // language out of the children, and dropping both display names keeps them off the desktop
        // the tests run on.
        if (name.rfind("OCULVIEW_", 0) == 0 || name == "LANG" || name.rfind("LC_", 0) == 0 || name == "DISPLAY" ||
            name == "WAYLAND_DISPLAY")
            continue;
        env[name] = entry.substr(eq + 1);
    }
    // Laid over the inherited values last, so a DISPLAY given here is the one the child sees.
    for (const auto& kv : extra) env[kv.first] = kv.second;
    std::vector<std::string> out;
    for (const auto& kv : env) out.push_back(kv.first + "=" + kv.second);
    return out;
}

// Starts argv[0], which must be a path because PATH is not searched here. An empty output path
// discards that stream. The result is a pid the caller has to wait for, or -1. With a `cwd`, a
// failed chdir or exec shows only later, as exit status 127.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& outPath,
            const std::string& errPath, const std::string& cwd = "") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.empty() ? "/dev/null" : outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.empty() ? "/dev/null" : errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Pointers needs strings it can hand out as mutable, hence the copies. They are made before
    // the fork, so the child allocates nothing between fork and exec.
    std::vector<std::string> args = argv, envs = env;
    std::vector<char*> a = Pointers(args), e = Pointers(envs);
    pid_t pid = -1;
    std::string program = argv[0];
    if (!cwd.empty()) {
        // posix_spawn has no portable chdir action: go through the shell-free
        // path of a fork instead.
        pid = fork();
        // The child leaves by execve or _exit. A plain exit would run the test program's exit
        // handlers and flush its copied stdio buffers a second time.
        if (pid == 0) {
            int in = open("/dev/null", O_RDONLY);
            int out = open(outPath.empty() ? "/dev/null" : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(errPath.empty() ? "/dev/null" : errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            if (chdir(cwd.c_str()) != 0) _exit(127);
            execve(program.c_str(), a.data(), e.data());
            _exit(127);
        }
    } else if (posix_spawn(&pid, program.c_str(), &actions, nullptr, a.data(), e.data()) != 0) {
        // After a failed posix_spawn the pid variable holds nothing dependable, so it is set back
        // to the failure value.
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Folds a wait status into one number as shells do: exit 3 gives 3, death by SIGKILL (9) gives
// 137. A status that is neither, such as a stop, gives -1.
int StatusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

}  // namespace

// Tries the PATH folders in order, and the first match that may be executed wins. An empty PATH
// entry stands for the current directory.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Blocks until Xvfb has reported its display number. A failure throws nothing: it leaves a text in
// error_ and display_ empty, which makes ok() false.
Server::Server(int width, int height) : width_(width), height_(height) {
    const std::string program = FindProgram("Xvfb");
    if (program.empty()) {
        error_ = "Xvfb is not installed";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe";
        return;
    }
    // -displayfd: the server picks a free display number and writes it here.
    std::vector<std::string> argv = {
        program,     "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    // The server finds fds[1] by its number because descriptors from pipe() stay open across exec.
    // The option -noreset matters since clients such as xdotool come and go, and a server would
    // otherwise reset when the last one leaves.
    std::vector<std::string> env = Environment({});
    std::vector<char*> a = Pointers(argv), e = Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, a.data(), e.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to be closed before reading. While it is open, the read below
    // would never see end of file if Xvfb died, and the constructor would hang.
    close(fds[1]);
    if (pid_ <= 0) {
        close(fds[0]);
        error_ = "Xvfb did not start";
        return;
    }
    // Collects digits up to the newline: "99" and a newline become the display ":99". End of file
    // before any digit means Xvfb gave up.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb gave no display number";
        return;
    }
    display_ = ":" + number;
}

// SIGTERM lets Xvfb remove its lock and socket, and waitpid keeps it from staying behind as a
// zombie.
Server::~Server() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int raw;
        waitpid(pid_, &raw, 0);
    }
}

// Looks argv[0] up on PATH, so callers pass a bare name. A program that is not found or not
// started gives 127, as in a shell. There is no time limit on the wait.
int Server::run(const std::vector<std::string>& argv, std::string* output) const {
    std::vector<std::string> full = argv;
    std::string program = FindProgram(argv[0]);
    if (program.empty()) return 127;
    full[0] = program;
    TempDir temp;
    // Output goes to a file, not a pipe, so a client that prints a lot cannot block while this
    // process sits in waitpid.
    const std::string outPath = temp.file("out");
    pid_t pid = Spawn(full, Environment({{"DISPLAY", display_}}), outPath, "");
    if (pid <= 0) return 127;
    int raw = 0;
    waitpid(pid, &raw, 0);
    if (output) *output = ReadFile(outPath);
    return StatusOf(raw);
}

bool Server::xdotool(const std::vector<std::string>& arguments, std::string* output) const {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv, output) == 0;
}

// Captures the root window, so everything visible on the display is in the picture. PNG24 makes
// import write plain RGB instead of choosing a palette or grey format.
bool Server::screenshot(const std::string& path, Image* image) const {
    if (run({"import", "-window", "root", "-depth", "8", "PNG24:" + path}) != 0) return false;
    return ReadPng(path, image);
}

WindowManager::WindowManager(const Server& server, const std::string& name) {
    const std::string program = FindProgram(name);
    if (program.empty() || !server.ok()) return;
    std::vector<std::string> argv = {program};
    // Keeps openbox from trying to connect to a session manager.
    if (name == "openbox") argv.push_back("--sm-disable");
    pid_ = Spawn(argv, Environment({{"DISPLAY", server.display()}}), "", "");
    if (pid_ <= 0) return;
    // Managing has begun once the root window names the manager.
    for (int i = 0; i < 50; ++i) {
        // xprop prints "window id" only once the property is set. After 50 tries the constructor
        // returns all the same, and ok() tells only that the process was started.
        std::string out;
        server.run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &out);
        if (out.find("window id") != std::string::npos) break;
        SleepMs(100);
    }
}

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int raw;
        waitpid(pid_, &raw, 0);
    }
}

Viewer::Viewer(const Server& server, const Scenario& scenario, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env) {
    tracePath_ = scenario.work("sdl-trace.jsonl");
    errPath_ = scenario.work("sdl-stderr.txt");
    std::map<std::string, std::string> vars = {
        {"DISPLAY", server.display()},
        {"OCULVIEW_DEVICE", "sdl"},
        {"OCULVIEW_TRACE", tracePath_},
        {"SDL_AUDIODRIVER", "dummy"},
        // The first-run ending writes into these, never the machine's own.
        {"XDG_CONFIG_HOME", scenario.work("config-home")},
        {"XDG_CONFIG_DIRS", scenario.work("config-dirs")},
    };
    // The caller's values come last, so a test can replace the defaults above.
    for (const auto& kv : env) vars[kv.first] = kv.second;
    mkdir(scenario.work("config-home").c_str(), 0755);
    mkdir(scenario.work("config-dirs").c_str(), 0755);
    std::vector<std::string> argv = {scenario.viewer()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The working directory is the scenario's folder, which takes Spawn down its fork path.
    // Standard output is dropped and standard error kept for stdErr().
    pid_ = Spawn(argv, Environment(vars), "", errPath_, scenario.folder());
}

Viewer::~Viewer() {
    // A status_ of 0 or more means the process has been reaped and its pid may belong to another
    // one. SIGKILL also ends a viewer that is stopped.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        int raw;
        waitpid(pid_, &raw, 0);
    }
}

// Reads the whole file anew on each call, so lines added since the last call are seen. A file that
// does not exist yet gives an empty list.
std::vector<TraceLine> Viewer::trace() const {
    std::vector<TraceLine> lines;
    std::ifstream file(tracePath_);
    std::string line;
    while (std::getline(file, line)) {
        TraceLine parsed;
        if (ParseTraceLine(line, &parsed)) lines.push_back(parsed);
    }
    return lines;
}

int Viewer::count(const std::string& event) const {
    int n = 0;
    for (const TraceLine& line : trace()) n += line.event == event;
    return n;
}

// Counts from the start of the trace, not from the call. To wait for the next event of a kind, a
// caller passes the total it expects by then, such as 2 for the second dialog.
bool Viewer::waitFor(const std::string& event, int wanted, int timeoutMs) const {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (count(event) >= wanted) return true;
        // The viewer may write its last lines and end between the count above and this check, so
        // the trace is counted once more for the answer.
        if (status_ >= 0 || waitpid(pid_, nullptr, WNOHANG) != 0) return count(event) >= wanted;
        SleepMs(50);
    }
    return false;
}

// The status is kept, so later calls return it at once. After a timeout the process is still
// running and the destructor ends it.
int Viewer::waitExit(int timeoutMs) {
    if (status_ >= 0) return status_;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = StatusOf(raw);
            return status_;
        }
        SleepMs(50);
    }
    return -1;
}

bool Viewer::waitStopped(int timeoutMs) {
    if (status_ >= 0) return false;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        int raw = 0;
        // Without WUNTRACED a stopped process would look like one still running. If it ended
        // instead, the status is stored for a later waitExit.
        if (waitpid(pid_, &raw, WNOHANG | WUNTRACED) == pid_) {
            if (WIFSTOPPED(raw)) return true;
            status_ = StatusOf(raw);
            return false;
        }
        SleepMs(20);
    }
    return false;
}

void Viewer::resume() { kill(pid_, SIGCONT); }

std::string Viewer::stdErr() const { return ReadFile(errPath_); }

std::string Viewer::describe() const {
    std::string text = "trace:\n";
    for (const TraceLine& line : trace()) text += "  " + line.raw + "\n";
    return text + "stderr:\n" + stdErr();
}

// Tries the full width first and falls back to the full height. A 640 x 480 frame on 1920 x 1080
// would need 1440 rows, so it becomes 1440 x 1080 with 240 black columns on each side.
Image FitToScreen(const Image& frame, int width, int height) {
    Image out(width, height, 0);
    if (frame.width <= 0 || frame.height <= 0) return out;
    int w = width, h = int(int64_t(frame.height) * width / frame.width);
    if (h > height) {
        h = height;
        w = int(int64_t(frame.width) * height / frame.height);
    }
    const int left = (width - w) / 2, top = (height - h) / 2;
    for (int y = 0; y < h; ++y) {
        // Samples at the centre of each target pixel, which keeps the index in range: with 480
        // rows on 1080, row 0 reads 0 and row 1079 reads 479.
        const int sy = int((2 * int64_t(y) + 1) * frame.height / (2 * h));
        for (int x = 0; x < w; ++x) {
            const int sx = int((2 * int64_t(x) + 1) * frame.width / (2 * w));
            out.set(left + x, top + y, frame.at(sx, sy));
        }
    }
    return out;
}

std::string Difference::describe() const {
    std::ostringstream text;
    text << offPixels * 100 << " % of pixels off, mean channel error " << meanError;
    return text.str();
}

Difference Compare(const Image& a, const Image& b) {
    Difference d;
    // Pictures that cannot be compared keep the defaults of 1 and 255, the worst result, which
    // Close turns down.
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return d;
    size_t off = 0;
    uint64_t sum = 0;
    const size_t pixels = a.rgb.size() / 3;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int diff = std::abs(int(a.rgb[3 * i + c]) - int(b.rgb[3 * i + c]));
            sum += diff;
            if (diff > worst) worst = diff;
        }
        // A pixel is judged by its worst channel alone: differences of 48, 48, 48 do not count as
        // off, while 49, 0, 0 do.
        off += worst > 48;
    }
    d.offPixels = double(off) / double(pixels);
    d.meanError = double(sum) / double(3 * pixels);
    return d;
}

// The two limits catch different errors. A small wrong area shows in offPixels, while a shift of
// 10 in every channel leaves offPixels at 0 and fails on the mean.
bool Close(const Difference& d) { return d.offPixels < 0.01 && d.meanError < 3.0; }

// At least one screenshot is tried whatever the timeout. A failed one leaves `last` as it was, and
// `path` is written again on each try.
Difference ScreenMatches(const Server& server, const Image& expected, const std::string& path, int timeoutMs) {
    Difference last;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        Image shot;
        if (server.screenshot(path, &shot)) {
            last = Compare(shot, expected);
            if (Close(last)) return last;
        }
        SleepMs(200);
    } while (Clock::now() < end);
    return last;
}

// Scans row by row for white runs, then walks down from each candidate to the shadow line. For a
// run from 100 to 175 at row 50 with shadow at row 71, the centre is (137, 60) and the area taken
// is 96..179 by 46..75.
std::vector<std::pair<int, int>> FindButtons(const Image& screen, int left, int top, int right, int bottom) {
    constexpr uint32_t kWhite = 0xFFFFFF, kShadow = 0x808080;
    std::vector<std::pair<int, int>> found;
    std::vector<Box> taken;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, screen.width);
    bottom = std::min(bottom, screen.height);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right;) {
            if (screen.at(x, y) != kWhite) {
                ++x;
                continue;
            }
            int end = x;
            while (end < right && screen.at(end, y) == kWhite) ++end;
            const int length = end - x;
            bool inside = false;
            for (const Box& r : taken) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            // A button's top edge: longer than any caption stroke or the
            // close box, shorter than the window's own frame line.
            if (!inside && length >= 40 && length < (right - left) - 20) {
                // Starts one column in, since the raised edge's left side may be white all the way
                // down. A height outside 8..79 rows is no button.
                int y2 = y + 1;
                while (y2 < bottom && y2 < y + 80 && screen.at(x + 1, y2) != kShadow) ++y2;
                if (y2 < bottom && y2 < y + 80 && y2 - y >= 8) {
                    found.push_back({x + length / 2, (y + y2) / 2});
                    taken.push_back(Box{x - 4, y - 4, end + 4, y2 + 4});
                }
            }
            // Goes on after the whole run, so its remaining pixels are not measured again as
            // shorter runs.
            x = end;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// On a timeout this returns what the last good screenshot showed, perhaps fewer than `count`, so
// callers check the size.
std::vector<std::pair<int, int>> WaitForButtons(const Server& server, const std::string& path, size_t count,
                                                int timeoutMs) {
    std::vector<std::pair<int, int>> buttons;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        Image shot;
        if (server.screenshot(path, &shot)) {
            buttons = FindButtons(shot, 0, 0, shot.width, shot.height);
            if (buttons.size() >= count) return buttons;
        }
        SleepMs(100);
    } while (Clock::now() < end);
    return buttons;
}

std::vector<std::pair<int, int>> OpenTheDeleteBox(const Server& server, const Viewer& viewer, const std::string& path,
                                                  size_t count) {
    // The waits count from the start of the trace, so this suits a viewer that has not shown a box
    // before.
    if (!viewer.waitFor("present") || !server.xdotool({"key", "Delete"}) || !viewer.waitFor("message-box")) return {};
    return WaitForButtons(server, path, count);
}

}  // namespace ovtest::xvfb
