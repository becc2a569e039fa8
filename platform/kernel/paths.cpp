/*
 * Converts between Windows and POSIX separators, makes paths absolute and splits them, working on
 * text alone. The file system is asked only for the current folder, so a path need not exist.
 */
#include "platform/kernel/paths.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace ov {
namespace {

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (!getcwd(buffer.data(), buffer.size())) {
        // Only ERANGE means the buffer was too small; any other failure gives an empty string.
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

std::string ToPosixPath(const char* windowsPath) {
    if (!windowsPath) return std::string();
    std::string path(windowsPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string ToWindowsPath(const std::string& posixPath) {
    std::string path(posixPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string AbsolutePosixPath(const std::string& path) {
    std::string joined = path;
    if (path.empty() || path[0] != '/') {
        std::string cwd = CurrentDirectory();
        // Without a current folder the path comes back as given, still relative.
        if (cwd.empty()) return path;
        joined = cwd + "/" + path;
    }
    std::string result;
    size_t start = 0;
    while (start < joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        std::string part = joined.substr(start, end - start);
        // "/a//./b/" becomes "/a/b": empty parts go, a trailing '/' with them. "/" leaves no
        // parts, hence the fallback below.
        if (!part.empty() && part != ".") result += "/" + part;
        start = end + 1;
    }
    return result.empty() ? "/" : result;
}

// "/a/b" gives "/a" and "b", "/a" gives "/" and "a"; a trailing '/' gives an empty name.
void SplitFolderAndName(const std::string& path, std::string* folder, std::string* name) {
    size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace ov
