/*
 * Starts the viewer as a child process in a controlled environment, waits for it under a deadline
 * and turns the files it leaves into a RunResult. The setters of Scenario only store settings;
 * nothing takes effect until run() applies them. run() passes each line of the trace file to
 * ParseTraceLine, which reads it with JsonReader, and the lookups of RunResult then search the
 * parsed lines in file order. Captures stay in the work folder, where eyeCentre reads them after
 * the run.
 */
#include "support/scenario.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "support/image.h"
#include "support/paths.h"

extern char** environ;

namespace ovtest {

std::string TraceLine::str(const std::string& name) const {
    auto it = strings.find(name);
    return it == strings.end() ? std::string() : it->second;
}

// A field that holds -1 looks the same as an absent one. Booleans are stored as 1 and 0.
long long TraceLine::num(const std::string& name) const {
    auto it = numbers.find(name);
    return it == numbers.end() ? -1 : it->second;
}

namespace {

// A cursor over one line. It keeps a reference, so the line must outlive the reader, and a failed
// read can leave i part way through a token.
struct JsonReader {
    const std::string& s;
    size_t i = 0;

    void skip() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    // Skips white space even when the character does not match, but consumes the character only on
    // a match, so callers can try one alternative after another.
    bool eat(char c) {
        skip();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Writes one to four bytes by the size of the code: U+00E9 takes the second branch and becomes
    // C3 A9.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    // Succeeds only once the closing quote is reached; a line cut off inside a string returns
    // false with the text so far in out.
    bool string(std::string* out) {
        if (!eat('"')) return false;
        out->clear();
        while (i < s.size()) {
            char c = s[i++];
            if (c == '"') return true;
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            if (i >= s.size()) return false;
            char e = s[i++];
            switch (e) {
            case 'n':
                out->push_back('\n');
                break;
            case 't':
                out->push_back('\t');
                break;
            case 'r':
                out->push_back('\r');
                break;
            case 'b':
                out->push_back('\b');
                break;
            case 'f':
                out->push_back('\f');
                break;
            case 'u': {
                if (i + 4 > s.size()) return false;
                unsigned code = unsigned(std::strtoul(s.substr(i, 4).c_str(), nullptr, 16));
                i += 4;
                // A high surrogate takes the escape after it as its low half: D83D DE00 gives
                // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (code >= 0xD800 && code < 0xDC00 && i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') {
                    unsigned low = unsigned(std::strtoul(s.substr(i + 2, 4).c_str(), nullptr, 16));
                    i += 6;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                // U+DC80 to U+DCFF alone stand for a byte that is not UTF-8.
                if (code >= 0xDC80 && code <= 0xDCFF)
                    out->push_back(char(code - 0xDC00));
                else
                    AppendUtf8(*out, code);
                break;
            }
            // The quote, backslash and slash stand for themselves after a backslash.
            default:
                out->push_back(e);
                break;
            }
        }
        return false;
    }
};

}  // namespace

// Reads a flat object whose values are strings, arrays of strings, numbers, booleans or null; a
// nested object makes it fail. On failure the result keeps raw and the fields read before the
// error.
bool ParseTraceLine(const std::string& line, TraceLine* result) {
    JsonReader r{line};
    *result = TraceLine();
    result->raw = line;
    if (!r.eat('{')) return false;
    if (r.eat('}')) return true;
    do {
        std::string key;
        if (!r.string(&key) || !r.eat(':')) return false;
        r.skip();
        if (r.i < line.size() && line[r.i] == '"') {
            std::string value;
            if (!r.string(&value)) return false;
            if (key == "event") result->event = value;
            result->strings[key] = value;
        } else if (r.eat('[')) {
            std::vector<std::string> values;
            if (!r.eat(']')) {
                do {
                    std::string value;
                    if (!r.string(&value)) return false;
                    values.push_back(value);
                } while (r.eat(','));
                if (!r.eat(']')) return false;
            }
            result->arrays[key] = values;
        } else {
            size_t start = r.i;
            while (r.i < line.size() && (std::isdigit(static_cast<unsigned char>(line[r.i])) || line[r.i] == '-' ||
                                         line[r.i] == '.' || line[r.i] == 'e' || line[r.i] == '+'))
                ++r.i;
            // Nothing numeric was consumed, so the value must be a bare word. A null is accepted
            // but not stored, so num() reports it as absent.
            if (r.i == start) {
                // true, false, null
                while (r.i < line.size() && std::isalpha(static_cast<unsigned char>(line[r.i]))) ++r.i;
                std::string word = line.substr(start, r.i - start);
                if (word == "true" || word == "false")
                    result->numbers[key] = word == "true";
                else if (word != "null")
                    return false;
            } else {
                // Conversion stops at the first character that is not part of an integer, so 12.5
                // is stored as 12.
                long long value = std::strtoll(line.c_str() + start, nullptr, 10);
                if (key == "t") result->t = value;
                result->numbers[key] = value;
            }
        }
    } while (r.eat(','));
    return r.eat('}');
}

std::vector<std::string> RunResult::events() const {
    std::vector<std::string> names;
    for (const TraceLine& line : trace) names.push_back(line.event);
    return names;
}

std::string RunResult::eventList() const {
    std::string list;
    for (const TraceLine& line : trace) {
        if (!list.empty()) list += ' ';
        list += line.event;
    }
    return list;
}

// The pointer leads into trace, so the RunResult must be kept alive and its trace unchanged while
// it is used; the same goes for all().
const TraceLine* RunResult::first(const std::string& event) const {
    for (const TraceLine& line : trace)
        if (line.event == event) return &line;
    return nullptr;
}

std::vector<const TraceLine*> RunResult::all(const std::string& event) const {
    std::vector<const TraceLine*> lines;
    for (const TraceLine& line : trace)
        if (line.event == event) lines.push_back(&line);
    return lines;
}

// Passing the last index plus one finds the next match. After a result of -1 that sum is 0, which
// starts again from the top.
int RunResult::indexOf(const std::string& event, int from) const {
    for (int i = from < 0 ? 0 : from; i < int(trace.size()); ++i)
        if (trace[size_t(i)].event == event) return i;
    return -1;
}

std::string RunResult::describe() const {
    std::ostringstream out;
    out << "exit status " << exitStatus << (timedOut ? " (timed out)" : "") << "\n--- stdout\n"
        << stdOut << "--- stderr\n"
        << stdErr << "--- debug output\n"
        << debugOutput << "--- trace\n";
    for (const TraceLine& line : trace) out << line.raw << "\n";
    return out.str();
}

Scenario::Scenario() { CopyFile(ViewerBinary(), viewer()); }

Scenario& Scenario::script(const std::string& text) {
    script_ = text;
    hasScript_ = true;
    return *this;
}

Scenario& Scenario::args(const std::vector<std::string>& arguments) {
    args_ = arguments;
    return *this;
}

Scenario& Scenario::env(const std::string& name, const std::string& value) {
    env_[name] = value;
    return *this;
}

// Of env() and unsetEnv() for one name, the later call wins: this drops an earlier value, and
// run() applies env_ after unset_.
Scenario& Scenario::unsetEnv(const std::string& name) {
    unset_.push_back(name);
    env_.erase(name);
    return *this;
}

Scenario& Scenario::cwd(const std::string& directory) {
    cwd_ = directory;
    return *this;
}

Scenario& Scenario::timeoutSeconds(int seconds) {
    timeout_ = seconds;
    return *this;
}

Scenario& Scenario::program(const std::string& path) {
    program_ = path;
    return *this;
}

// Can be called again on the same scenario. The old trace and debug files are removed first, so a
// run that writes neither cannot show the lines of the run before; the child truncates the other
// two itself.
RunResult Scenario::run() {
    const std::string tracePath = work("trace.jsonl");
    const std::string debugPath = work("debug.txt");
    const std::string stderrPath = work("stderr.txt");
    const std::string stdoutPath = work("stdout.txt");
    const std::string scriptPath = work("script.txt");
    ::unlink(tracePath.c_str());
    ::unlink(debugPath.c_str());
    // The flag, not the text, decides, so an empty script is still written and passed on.
    if (hasScript_) WriteFile(scriptPath, script_);

    // The child sees a clean environment: no OCULVIEW_* of the caller's, its
    // own autostart folders (the first-run ending deletes entries there), and
    // a plain locale unless the test sets one.
    std::map<std::string, std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        std::string name = entry.substr(0, eq);
        // Searching backwards from position 0 can match only at the start, which makes rfind a
        // prefix test.
        if (name.rfind("OCULVIEW_", 0) == 0 || name == "LANG" || name.rfind("LC_", 0) == 0) continue;
        environment[name] = entry.substr(eq + 1);
    }
    environment["OCULVIEW_DEVICE"] = "headless";
    environment["OCULVIEW_TRACE"] = tracePath;
    environment["OCULVIEW_DEBUG_OUTPUT"] = debugPath;
    environment["LANG"] = "C";
    environment["XDG_CONFIG_DIRS"] = work("xdg");
    environment["XDG_CONFIG_HOME"] = work("config");
    environment["SDL_AUDIODRIVER"] = "dummy";
    if (hasScript_) environment["OCULVIEW_SCRIPT"] = scriptPath;
    // The order matters: the defaults above come first, then removals, then the test's own values.
    // A test can thus drop or replace even LANG or OCULVIEW_DEVICE.
    for (const std::string& name : unset_) environment.erase(name);
    for (const auto& [name, value] : env_) environment[name] = value;

    std::vector<std::string> envStrings;
    for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);
    // The pointers lead into the strings, so envStrings must be complete before they are taken and
    // stay untouched until execve; argv below follows the same rule.
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::string programPath = program_.empty() ? viewer() : program_;
    std::vector<std::string> argStrings{programPath};
    argStrings.insert(argStrings.end(), args_.begin(), args_.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    RunResult result;
    // All strings and arrays are built before the fork, leaving the child only system calls to
    // make before execve.
    pid_t pid = fork();
    if (pid == 0) {
        // If one of these files cannot be opened, the child keeps the stream it inherited.
        int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) {
            ::dup2(err, 2);
            ::close(err);
        }
        int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::close(out);
        }
        int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) {
            ::dup2(in, 0);
            ::close(in);
        }
        // The folder changes before execve, so a relative program path is resolved from cwd_.
        if (!cwd_.empty() && ::chdir(cwd_.c_str()) != 0) _exit(126);
        ::execve(programPath.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    // The steady clock keeps the limit right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_);
    // Polls so that the deadline can be checked between waits. wait4 also returns the child's
    // resource usage, so the peak memory is known only for a child that ended by itself; after a
    // timeout it stays -1.
    for (;;) {
        struct rusage usage {};
        pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            result.peakResidentKiB = usage.ru_maxrss;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After a timeout the status normally comes from SIGKILL and gives 128 + 9 = 137.
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitStatus = 128 + WTERMSIG(status);

    result.stdOut = ReadFile(stdoutPath);
    result.stdErr = ReadFile(stderrPath);
    result.debugOutput = ReadFile(debugPath);
    std::istringstream trace(ReadFile(tracePath));
    std::string line;
    while (std::getline(trace, line)) {
        if (line.empty()) continue;
        TraceLine parsed;
        // A bad line is kept under a name of its own, so it shows up in eventList() and its text
        // in describe().
        if (!ParseTraceLine(line, &parsed)) parsed.event = "(unparsable)";
        result.trace.push_back(parsed);
    }
    return result;
}

// The failure value cannot be mistaken for a colour, since at() returns 0x00RRGGBB with a zero top
// byte.
uint32_t Scenario::eyeCentre(const std::string& name, int eye) const {
    Image eyes;
    if (!ReadPng(work(name + ".png"), &eyes)) return 0xDEADBEEF;
    // The eyes lie side by side, 640 pixels apart: the left centre is at (320, 240), the right at
    // (960, 240).
    return eyes.at(320 + 640 * eye, 240);
}

}  // namespace ovtest
