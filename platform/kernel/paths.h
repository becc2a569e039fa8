// Windows paths on a POSIX file system.
#ifndef PLATFORM_KERNEL_PATHS_H
#define PLATFORM_KERNEL_PATHS_H

#include <string>

namespace ov {

// The path a POSIX call takes: every '\' becomes '/'.
std::string ToPosixPath(const char* windowsPath);

// The path the viewer sees: every '/' becomes '\'.
std::string ToWindowsPath(const std::string& posixPath);

}  // namespace ov

#endif
