#include "platform/kernel/paths.h"

#include <algorithm>

namespace ov {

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

}  // namespace ov
