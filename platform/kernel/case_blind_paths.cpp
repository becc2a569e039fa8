// Windows file names differ only in case where a POSIX file system sees two
// names: a path whose exact spelling names nothing is looked for, component
// by component, among the names its folders hold.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/kernel/ascii_case.h"
#include "platform/kernel/paths.h"

namespace ov {
namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool SameIgnoringCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i]))) return false;
    return a[i] == '\0' && i == b.size();
}

// The name in `folder` equal to `name` but for case that sorts first by
// bytes; empty when there is none.
std::string CaseVariant(const std::string& folder, const std::string& name) {
    std::string best;
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return best;
    while (struct dirent* entry = ::readdir(listing)) {
        if (!SameIgnoringCase(entry->d_name, name)) continue;
        if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
    }
    ::closedir(listing);
    return best;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string ResolveCase(const std::string& path) {
    // Almost every path names what it says: one look-up decides.
    if (path.empty() || Exists(path)) return path;
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty()) {
            std::string exact = Join(resolved, part);
            if (part == "." || part == ".." || Exists(exact)) {
                resolved = exact;
            } else {
                std::string variant = CaseVariant(resolved, part);
                // Nothing by that name in any case: the rest is left as given.
                if (variant.empty()) return Join(resolved, path.substr(start));
                resolved = Join(resolved, variant);
            }
        }
        start = end + 1;
    }
    if (path.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

std::string ResolvePosixPath(const char* windowsPath) { return ResolveCase(ToPosixPath(windowsPath)); }

}  // namespace ov
