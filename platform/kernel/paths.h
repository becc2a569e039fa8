// Windows paths on a POSIX file system.
#ifndef PLATFORM_KERNEL_PATHS_H
#define PLATFORM_KERNEL_PATHS_H

#include <string>

namespace ov {

// The path a POSIX call takes: every '\' becomes '/'.
std::string ToPosixPath(const char* windowsPath);

// ToPosixPath of a path a call takes, then resolved case-blind as Windows
// would: component by component, a name that exists exactly as given is
// used, else the case variant of it (A to Z folded) that sorts first by
// bytes. Where no variant exists either, the rest stays as given.
std::string ResolvePosixPath(const char* windowsPath);
std::string ResolveCase(const std::string& posixPath);

// The path the viewer sees: every '/' becomes '\'.
std::string ToWindowsPath(const std::string& posixPath);

// A POSIX path joined onto the current folder where it is relative, without
// "." components and doubled separators. ".." stays: undoing it by text would
// be wrong where a component is a link, and links are deliberately left alone.
std::string AbsolutePosixPath(const std::string& path);

// The folder part of a POSIX path ("." where it has none, "/" for the
// root) and the name after its last '/'.
void SplitFolderAndName(const std::string& path, std::string* folder, std::string* name);

}  // namespace ov

#endif
