#include "platform/kernel/read_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include "platform/kernel/paths.h"

namespace ov {
namespace {

// One entry for each name read, so it grows only with the number of
// different names a run reads.
struct ReadLog {
    std::mutex lock;
    std::map<std::string, ReadRecord> byName;  // absolute POSIX paths
};

ReadLog& Log() {
    static ReadLog* log = new ReadLog;  // reads may happen in exit handlers
    return *log;
}

void Remember(const std::string& name, const ReadRecord& record) {
    ReadLog& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    log.byName[name] = record;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

void CloseKeepingErrno(int fd) {
    int error = errno;
    ::close(fd);
    errno = error;
}

// Opens the entry `name` of the folder `folderFd` and stamps what was read.
int OpenEntry(int folderFd, const std::string& name, int accessMode, ReadRecord* record) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    int fd = ::openat(folderFd, name.c_str(), accessMode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat file, folder, entry;
    if (::fstat(fd, &file) != 0 || ::fstat(folderFd, &folder) != 0) {
        CloseKeepingErrno(fd);
        return -1;
    }
    if (!S_ISREG(file.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(file.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    record->folder = StampOf(folder);
    // The entry is what a deletion removes: a link itself where the name is
    // one. Where the name no longer leads to the file opened (it changed
    // during the open), the stamp of what was read stands, and matches no
    // entry later.
    record->entry = StampOf(file);
    if (::fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        struct stat target = entry;
        bool leads = !S_ISLNK(entry.st_mode) || ::fstatat(folderFd, name.c_str(), &target, 0) == 0;
        if (leads && SameFile(StampOf(target), record->entry)) record->entry = StampOf(entry);
    }
    return fd;
}

// Opens `posixPath` through its folder, so that the folder and the entry
// stamped are the ones the file was read through; keeps the read under
// each of `names`.
int OpenAndRemember(const std::string& posixPath, int accessMode, const std::string* names, size_t nameCount) {
    // A trailing '/' asks for a folder; the plain open gives the answer.
    if (posixPath.empty() || posixPath.back() == '/') {
        int fd = ::open(posixPath.c_str(), accessMode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            errno = EISDIR;
        }
        return -1;
    }
    ReadRecord record;
    record.posixPath = AbsolutePosixPath(posixPath);
    std::string folder, name;
    SplitFolderAndName(record.posixPath, &folder, &name);
    int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return -1;
    int fd = OpenEntry(folderFd, name, accessMode, &record);
    CloseKeepingErrno(folderFd);
    if (fd < 0) return -1;
    for (size_t i = 0; i < nameCount; ++i) Remember(AbsolutePosixPath(names[i]), record);
    return fd;
}

}  // namespace

FileStamp StampOf(const struct stat& info) {
    FileStamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.type = info.st_mode & S_IFMT;
    stamp.size = info.st_size;
    stamp.changed = info.st_ctim;
    stamp.modified = info.st_mtim;
    return stamp;
}

bool SameFile(const FileStamp& a, const FileStamp& b) { return a.device == b.device && a.inode == b.inode; }

bool SameFileUnchanged(const FileStamp& a, const FileStamp& b) {
    return SameFile(a, b) && a.type == b.type && a.size == b.size && SameTime(a.changed, b.changed) &&
           SameTime(a.modified, b.modified);
}

int OpenFileForReading(const std::string& posixPath, int accessMode) {
    return OpenAndRemember(posixPath, accessMode, &posixPath, 1);
}

int OpenFileNamedForReading(const char* windowsPath, int accessMode) {
    const std::string names[] = {ToPosixPath(windowsPath), ResolveCase(ToPosixPath(windowsPath))};
    return OpenAndRemember(names[1], accessMode, names, 2);
}

bool FindRead(const std::string& absolutePath, ReadRecord* record) {
    ReadLog& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    auto found = log.byName.find(absolutePath);
    if (found == log.byName.end()) return false;
    *record = found->second;
    return true;
}

void ForgetRead(const std::string& absolutePath) {
    ReadLog& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    for (auto it = log.byName.begin(); it != log.byName.end();) {
        if (it->second.posixPath == absolutePath) {
            it = log.byName.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ov
