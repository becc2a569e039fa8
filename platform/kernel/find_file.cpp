// FindFirstFileA / FindNextFileA / FindClose. A search works from a reading
// of its folder (names and entry types) and describes each match when it
// hands it out, or, when there are many, all of them as it starts.
//
// Programs search one folder several times in a row (a picture list counts
// its matches in one pass and copies them in the next, once for each
// pattern), so the last reading is kept and reused, with the descriptions
// already made, by a search that starts within kReuseWindow of it, provided
// the folder is still the same one (device and inode) with the same
// modification and change times. A folder's times move whenever an entry is
// added, removed or renamed, so a reused reading lists exactly the entries
// the folder holds. A reading taken less than kSettleSeconds after the folder's
// last change is never trusted: a change within the same tick of the file
// system's clock could leave the times as they were. Within the window a
// reused description may show a file's size, times or read-only state as
// they were up to kReuseWindow ago, and an entry removed during a search
// that reuses a reading, or during a search of many matches (which describes
// them all as it starts), may still be handed out, as the directory entries
// of the platform's own file systems lag behind the files; callers open what
// they found and cope with a file that has gone.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/kernel/folder_snapshot.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/wildcard.h"
#include "platform/kernel/worker_pool.h"
#include "platform/win32.h"

namespace {

constexpr std::chrono::nanoseconds kReuseWindow = std::chrono::seconds(2);
// Coarser than any clock tick of a local file system (FAT's is two seconds).
constexpr int64_t kSettleSeconds = 2;

struct Entry {
    size_t nameAt = 0;  // in FolderReading::names
    unsigned short nameLength = 0;
    unsigned char type = DT_UNKNOWN;
    enum State : unsigned char { Unknown, Present, Gone } state = Unknown;
    DWORD attributes = 0;
    FILETIME created{}, accessed{}, written{};
    uint64_t size = 0;
};

struct FolderReading {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {}, changed = {};
    struct timespec taken = {};
    bool trusted = false;  // the folder had settled when it was read
    std::vector<Entry> entries;
    std::string names;  // one block, each name ended by a zero: a large folder costs no allocation per entry
    // The matches of the patterns searched so far, for the next search with
    // the same pattern (a count pass and its fill pass).
    std::vector<std::pair<std::string, std::vector<size_t>>> matchesByPattern;
};

struct Search {
    int folder = -1;  // kept open so that each match is described relative to it
    std::shared_ptr<FolderReading> reading;
    std::vector<size_t> matches;  // indices into reading->entries
    size_t next = 0;

    ~Search() {
        if (folder >= 0) close(folder);
    }
};

struct SearchTable {
    std::mutex lock;
    std::unordered_map<HANDLE, std::unique_ptr<Search>> searches;
    std::shared_ptr<FolderReading> lastReading;
    ov::FolderSnapshotClock clock = nullptr;
};

SearchTable& Table() {
    static SearchTable* table = new SearchTable;  // searches may run from exit handlers
    return *table;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct timespec Now(const SearchTable& table) {
    if (table.clock) return table.clock();
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

std::chrono::nanoseconds Elapsed(const struct timespec& from, const struct timespec& to) {
    return std::chrono::seconds(to.tv_sec - from.tv_sec) + std::chrono::nanoseconds(to.tv_nsec - from.tv_nsec);
}

// A wall clock set back makes a reading look younger than it is: it is then
// not trusted at all.
bool StillValid(const FolderReading& reading, const struct stat& folder, const struct timespec& now) {
    std::chrono::nanoseconds age = Elapsed(reading.taken, now);
    return reading.trusted && reading.device == folder.st_dev && reading.inode == folder.st_ino &&
           SameTime(reading.modified, folder.st_mtim) && SameTime(reading.changed, folder.st_ctim) &&
           age >= std::chrono::nanoseconds(0) && age < kReuseWindow;
}

bool Settled(const struct stat& folder, const struct timespec& now) {
    int64_t latest = std::max<int64_t>(folder.st_mtim.tv_sec, folder.st_ctim.tv_sec);
    return int64_t(now.tv_sec) - latest > kSettleSeconds;
}

// Null when the folder cannot be listed (errno set).
std::shared_ptr<FolderReading> ReadFolder(int folderFd, const struct stat& info, const struct timespec& now) {
    auto reading = std::make_shared<FolderReading>();
    reading->device = info.st_dev;
    reading->inode = info.st_ino;
    reading->modified = info.st_mtim;
    reading->changed = info.st_ctim;
    reading->taken = now;
    reading->trusted = Settled(info, now);
    int listing = dup(folderFd);
    DIR* folder = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!folder) {
        int error = errno;
        if (listing >= 0) close(listing);
        errno = error;
        return nullptr;
    }
    while (struct dirent* found = readdir(folder)) {
        size_t length = std::strlen(found->d_name);
        // A name that cFileName cannot hold whole is left out rather than cut.
        if (length > MAX_PATH - 1) continue;
        Entry& entry = reading->entries.emplace_back();
        entry.nameAt = reading->names.size();
        entry.nameLength = static_cast<unsigned short>(length);
        entry.type = found->d_type;
        reading->names.append(found->d_name, length + 1);
    }
    closedir(folder);
    return reading;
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

// Looks the entry up; false when it has gone since the folder was read.
bool Look(int folder, const FolderReading& reading, Entry& entry) {
    const char* name = reading.names.data() + entry.nameAt;
    struct stat info;
    // A link is described by what it names; a dangling one by itself.
    int flags = entry.type == DT_REG || entry.type == DT_DIR ? AT_SYMLINK_NOFOLLOW : 0;
    if (fstatat(folder, name, &info, flags) != 0 &&
        (flags != 0 || fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)) {
        entry.state = Entry::Gone;
        return false;
    }
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    entry.attributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    entry.created = ToFileTime(info.st_ctim);
    entry.accessed = ToFileTime(info.st_atim);
    entry.written = ToFileTime(info.st_mtim);
    entry.size = S_ISDIR(info.st_mode) ? 0 : uint64_t(info.st_size);
    entry.state = Entry::Present;
    return true;
}

void Fill(const FolderReading& reading, const Entry& entry, WIN32_FIND_DATAA* data) {
    std::memset(data, 0, offsetof(WIN32_FIND_DATAA, cFileName));
    data->dwFileAttributes = entry.attributes;
    data->ftCreationTime = entry.created;
    data->ftLastAccessTime = entry.accessed;
    data->ftLastWriteTime = entry.written;
    data->nFileSizeHigh = DWORD(entry.size >> 32);
    data->nFileSizeLow = DWORD(entry.size);
    std::memcpy(data->cFileName, reading.names.data() + entry.nameAt, entry.nameLength + 1u);
    std::memset(data->cFileName + entry.nameLength + 1, 0,
                sizeof *data - offsetof(WIN32_FIND_DATAA, cFileName) - entry.nameLength - 1);
}

// Each look-up is a system call of its own, and in a large folder they are
// most of a search's time; they are independent, so a search of many matches
// shares them out among the layer's workers. Below kParallelMatches, handing
// them over costs more than it saves.
constexpr size_t kParallelMatches = 64;
constexpr int kLeastLooksPerBand = 32;

// Looks up every match not yet described.
void DescribeMatches(Search& search) {
    FolderReading& reading = *search.reading;
    std::vector<Entry*> pending;
    for (size_t index : search.matches)
        if (reading.entries[index].state == Entry::Unknown) pending.push_back(&reading.entries[index]);
    if (pending.size() < kParallelMatches) return;  // described one by one as they are handed out
    const int folder = search.folder;
    ov::RunInBands(int(pending.size()), kLeastLooksPerBand, [&](int first, int end) {
        for (int i = first; i < end; ++i) Look(folder, reading, *pending[size_t(i)]);
    });
}

// Hands out the next match that still exists. A description, once made, is
// kept with the reading for the searches that reuse it.
bool Advance(Search& search, WIN32_FIND_DATAA* data) {
    FolderReading& reading = *search.reading;
    while (search.next < search.matches.size()) {
        Entry& entry = reading.entries[search.matches[search.next++]];
        if (entry.state == Entry::Unknown && !Look(search.folder, reading, entry)) continue;
        if (entry.state == Entry::Gone) continue;
        Fill(reading, entry, data);
        return true;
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
    std::string folderPath =
        ov::ResolveCase(slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash)));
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
    struct stat info;
    if (fstat(search->folder, &info) != 0) {
        ov::SetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    SearchTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    struct timespec now = Now(table);
    if (table.lastReading && StillValid(*table.lastReading, info, now)) {
        search->reading = table.lastReading;
    } else {
        search->reading = ReadFolder(search->folder, info, now);
        if (!search->reading) {
            ov::SetLastErrorFromErrno(errno);
            return INVALID_HANDLE_VALUE;
        }
        table.lastReading = search->reading;
    }
    FolderReading& reading = *search->reading;
    auto known = std::find_if(reading.matchesByPattern.begin(), reading.matchesByPattern.end(),
                              [&](const auto& matched) { return matched.first == pattern; });
    if (known != reading.matchesByPattern.end()) {
        search->matches = known->second;
    } else {
        for (size_t i = 0; i < reading.entries.size(); ++i)
            if (ov::MatchesWildcard(pattern, std::string_view(reading.names.data() + reading.entries[i].nameAt,
                                                              reading.entries[i].nameLength)))
                search->matches.push_back(i);
        reading.matchesByPattern.emplace_back(pattern, search->matches);
    }
    DescribeMatches(*search);

    if (!Advance(*search, findData)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = search.get();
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
    std::unique_ptr<Search> search;  // destroyed after the lock is given back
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

void ov::ForgetFolderSnapshots() {
    SearchTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.lastReading.reset();
}

void ov::SetFolderSnapshotClock(FolderSnapshotClock clock) {
    SearchTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.clock = clock;
}
