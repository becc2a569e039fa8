/*
 * Turns environment variables into autostart folder paths, falling back when a variable is unset
 * or names no absolute folder. Paths are worked out afresh on each call, and nothing here checks
 * that the folders exist.
 */
#include "platform/registry/autostart_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace ov {
namespace {

// XDG base directories ignore relative entries.
bool Absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && Absolute(home)) return home;
    if (struct passwd* entry = getpwuid(getuid())) {
        if (entry->pw_dir && Absolute(entry->pw_dir)) return entry->pw_dir;
    }
    return "/";
}

}  // namespace

std::string SystemAutostartFolder() {
    std::string first = "/etc/xdg";
    if (const char* dirs = std::getenv("XDG_CONFIG_DIRS")) {
        std::string list(dirs);
        size_t start = 0;
        // Takes the first absolute entry, so "conf::/opt/xdg:/etc" gives "/opt/xdg/autostart".
        // After the last entry start lies beyond the end of the list, which stops the loop.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            std::string entry = list.substr(start, end - start);
            if (Absolute(entry)) {
                first = entry;
                break;
            }
            start = end + 1;
        }
    }
    return first + "/autostart";
}

std::string UserAutostartFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = config && Absolute(config) ? std::string(config) : HomeFolder() + "/.config";
    return base + "/autostart";
}

}  // namespace ov
