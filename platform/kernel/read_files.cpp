#include "platform/kernel/read_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include "platform/kernel/paths.h"

namespace ov {
namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// One entry for each name read, so it grows only with the number of
// different files a run reads.
struct ReadLog {
    std::mutex lock;
    std::map<std::string, FileIdentity> byName;  // absolute POSIX paths
};

ReadLog& Log() {
    static ReadLog* log = new ReadLog;  // reads may happen in exit handlers
    return *log;
}

void Remember(const std::string& posixPath, const struct stat& info) {
    ReadLog& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    log.byName[AbsolutePosixPath(posixPath)] = FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

int OpenFileForReading(const std::string& posixPath, int accessMode) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
    int fd = ::open(posixPath.c_str(), accessMode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    Remember(posixPath, info);
    return fd;
}

bool NamesAnotherFileThanRead(const std::string& posixPath) {
    std::string key = AbsolutePosixPath(posixPath);
    FileIdentity read;
    {
        ReadLog& log = Log();
        std::lock_guard<std::mutex> guard(log.lock);
        auto found = log.byName.find(key);
        if (found == log.byName.end()) return false;
        read = found->second;
    }
    struct stat now;
    if (::stat(posixPath.c_str(), &now) != 0) return false;
    return now.st_dev != read.device || now.st_ino != read.inode;
}

void ForgetLastRead(const std::string& posixPath) {
    ReadLog& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    log.byName.erase(AbsolutePosixPath(posixPath));
}

}  // namespace ov
