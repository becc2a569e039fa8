// FindFirstFileA / FindNextFileA / FindClose. The folder is read once when
// the search starts; each match is described when it is handed out.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/wildcard.h"
#include "platform/win32.h"

namespace {

struct Search {
    int folder = -1;  // kept open so that each match is described relative to it
    std::vector<std::string> names;
    size_t next = 0;

    ~Search() {
        if (folder >= 0) close(folder);
    }
};

struct SearchTable {
    std::mutex lock;
    std::unordered_map<HANDLE, std::unique_ptr<Search>> searches;
};

SearchTable& Table() {
    static SearchTable table;
    return table;
}

// 100-nanosecond intervals since 1601-01-01.
FILETIME ToFileTime(const struct timespec& time) {
    constexpr uint64_t kEpochDifference = 116444736000000000ULL;
    uint64_t ticks = uint64_t(time.tv_sec) * 10000000ULL + uint64_t(time.tv_nsec) / 100 + kEpochDifference;
    FILETIME result;
    result.dwLowDateTime = DWORD(ticks);
    result.dwHighDateTime = DWORD(ticks >> 32);
    return result;
}

// False when the entry has gone since the folder was read.
bool Describe(int folder, const std::string& name, WIN32_FIND_DATAA* data) {
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, 0) != 0 &&
        fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    std::memset(data, 0, sizeof *data);
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (name[0] == '.' && name != "." && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
    data->dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = ToFileTime(info.st_ctim);
    data->ftLastAccessTime = ToFileTime(info.st_atim);
    data->ftLastWriteTime = ToFileTime(info.st_mtim);
    if (!S_ISDIR(info.st_mode)) {
        uint64_t size = uint64_t(info.st_size);
        data->nFileSizeHigh = DWORD(size >> 32);
        data->nFileSizeLow = DWORD(size);
    }
    std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
    return true;
}

// Hands out the next match that still exists.
bool Advance(Search& search, WIN32_FIND_DATAA* data) {
    while (search.next < search.names.size()) {
        if (Describe(search.folder, search.names[search.next++], data)) return true;
    }
    return false;
}

}  // namespace

extern "C" HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData) {
    if (!fileName || !findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = ov::ToPosixPath(fileName);
    size_t slash = path.find_last_of('/');
    std::string folderPath = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    auto search = std::make_unique<Search>();
    search->folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (search->folder < 0) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ov::ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    int listing = dup(search->folder);
    DIR* folder = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!folder) {
        if (listing >= 0) close(listing);
        ov::SetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    while (struct dirent* entry = readdir(folder)) {
        size_t length = std::strlen(entry->d_name);
        // A name that cFileName cannot hold whole is left out rather than cut.
        if (length > MAX_PATH - 1) continue;
        if (ov::MatchesWildcard(pattern, std::string_view(entry->d_name, length))) {
            search->names.emplace_back(entry->d_name, length);
        }
    }
    closedir(folder);

    if (!Advance(*search, findData)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = search.get();
    SearchTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.searches[handle] = std::move(search);
    return handle;
}

extern "C" BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData) {
    SearchTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.searches.find(find);
    if (it == table.searches.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Advance(*it->second, findData)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL FindClose(HANDLE find) {
    std::unique_ptr<Search> search;
    SearchTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.searches.find(find);
    if (it == table.searches.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    search = std::move(it->second);
    table.searches.erase(it);
    return TRUE;
}
