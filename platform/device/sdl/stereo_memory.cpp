/*
 * Keeps the stereo settings between runs in a small text file of name=value lines under the user's
 * configuration folder. Recalling reads the file within a size limit and parses it as a whole: one
 * bad line rejects it all. Remembering formats the settings into a temporary file and renames that
 * over the old one. With no configuration folder to be found, both quietly return false; other
 * failures go to stderr, except that a file not there yet is no failure.
 */
#include "platform/device/sdl/stereo_memory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ov::sdl {
namespace {

constexpr const char* kFolder = "/oculview";
constexpr const char* kName = "/stereo";
// Far more than the file ever holds: anything larger is not ours.
constexpr size_t kMaxBytes = 4096;

bool Absolute(const char* path) { return path && path[0] == '/'; }

// Tries XDG_CONFIG_HOME, then .config under HOME, then .config under the password entry's home. A
// relative or empty value is passed over, as it would make the place depend on the working
// directory. Empty when none of them serves.
std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (Absolute(config)) return config;
    const char* home = std::getenv("HOME");
    if (Absolute(home)) return std::string(home) + "/.config";
    if (struct passwd* entry = getpwuid(getuid()); entry && Absolute(entry->pw_dir))
        return std::string(entry->pw_dir) + "/.config";
    return std::string();
}

std::string Trimmed(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t' || s[begin] == '\r')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
    return s.substr(begin, end - begin);
}

// The whole file where it is a regular file of a sane size; false otherwise
// (`missing` where there is none at all).
bool ReadSmallFile(const std::string& path, std::string* text, bool* missing, std::string* error) {
    *missing = false;
    // Without O_NONBLOCK, opening a FIFO at this path would wait for a writer. The checks below
    // use the open descriptor, so they apply to the very file that is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *missing = errno == ENOENT || errno == ENOTDIR;
        *error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > kMaxBytes) {
        close(fd);
        *error = S_ISREG(info.st_mode) ? "larger than it can be" : "not a regular file";
        return false;
    }
    // The spare byte tells a full file from one that is too long: after 4096 bytes there is still
    // room to ask for one more, so a read of 0 really is the end, and a file that grew since fstat
    // is caught.
    std::vector<char> bytes(kMaxBytes + 1);
    size_t have = 0;
    for (;;) {
        const ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        have += size_t(n);
        if (have > kMaxBytes) {
            *error = "larger than it can be";
            close(fd);
            return false;
        }
    }
    close(fd);
    text->assign(bytes.data(), have);
    return true;
}

}  // namespace

std::string StereoMemoryPath() {
    const std::string folder = ConfigFolder();
    return folder.empty() ? folder : folder + kFolder + kName;
}

bool ParseStereoMemory(const std::string& text, stereo::Settings* settings, std::string* error) {
    // Filled apart from the caller's settings, which stay untouched if a line fails. A name the
    // file leaves out keeps its default, and of a repeated name the last line counts.
    stereo::Settings read;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the text's end; start then lies past it and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        // A line without an equals sign matches none of the names below, so it is refused just
        // like an unknown name.
        const std::string name = eq == std::string::npos ? line : Trimmed(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : Trimmed(line.substr(eq + 1));
        bool understood = false;
        if (eq != std::string::npos && name == "mode") {
            understood = stereo::ParseMode(value.c_str(), &read.mode);
        } else if (eq != std::string::npos && name == "swap-eyes") {
            understood = value == "yes" || value == "no";
            read.swapped = value == "yes";
        } else if (eq != std::string::npos && name == "depth-shift") {
            // A shift of a whole eye's width is far beyond any use.
            char* end = nullptr;
            // For "12x" strtol stops at the x, so the end check refuses it. A number too big for
            // long comes back as the largest or smallest long, which the range check refuses.
            const long presses = value.empty() ? 0 : std::strtol(value.c_str(), &end, 10);
            understood = !value.empty() && end && *end == 0 && presses >= -400 && presses <= 400;
            read.depthShift = int(presses);
        }
        if (!understood) {
            *error = "line " + std::to_string(number) + " is not understood: \"" + line + "\"";
            return false;
        }
    }
    *settings = read;
    return true;
}

// Must stay readable by ParseStereoMemory, which skips the first line for its #. Swapped eyes and
// a shift of -3 give swap-eyes=yes and depth-shift=-3.
std::string FormatStereoMemory(const stereo::Settings& settings) {
    return std::string("# The stereo driver keys' last choice, read when OCULVIEW_STEREO is not set.\nmode=") +
           stereo::ModeName(settings.mode) + "\nswap-eyes=" + (settings.swapped ? "yes" : "no") +
           "\ndepth-shift=" + std::to_string(settings.depthShift) + "\n";
}

bool RecallStereo(stereo::Settings* settings) {
    const std::string path = StereoMemoryPath();
    if (path.empty()) return false;
    std::string text, error;
    bool missing = false;
    if (ReadSmallFile(path, &text, &missing, &error) && ParseStereoMemory(text, settings, &error)) return true;
    if (!missing) std::fprintf(stderr, "oculview: ignoring the remembered stereo settings in %s: %s\n", path.c_str(), error.c_str());
    return false;
}

bool RememberStereo(const stereo::Settings& settings) {
    const std::string config = ConfigFolder();
    if (config.empty()) return false;
    const std::string folder = config + kFolder, path = folder + kName;
    // The configuration folder itself may not exist yet on a fresh account.
    mkdir(config.c_str(), 0700);
    // The folder is usually there from an earlier run, so EEXIST counts as success.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "oculview: cannot keep the stereo settings in %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    // Written beside it and put in its place whole: a reader never sees half
    // a file, and a crash leaves the old one.
    std::string temp = path + ".XXXXXX";
    // Replaces the X's within temp itself, so temp holds the real name for the rename and unlink
    // below. Being in the same folder keeps the rename within one file system.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "oculview: cannot keep the stereo settings in %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    const std::string text = FormatStereoMemory(settings);
    // A short write counts as a failure too, so a cut-off file is not renamed into place.
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    // close stands first so that it runs even after a failed write; it can also report a write
    // error that came late.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "oculview: cannot keep the stereo settings in %s: %s\n", path.c_str(), std::strerror(errno));
        unlink(temp.c_str());
    }
    return ok;
}

}  // namespace ov::sdl
