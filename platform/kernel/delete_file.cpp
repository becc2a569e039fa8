// DeleteFileA. A program deletes what it has shown: of a file this process
// read, DeleteFileA removes that file as it was read, under the path it was
// read from, or nothing. The entry is first moved aside within its folder
// under a name nobody uses, without replacing anything, and checked there:
// a file put under the shown name at any moment stays where it was put.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/faults/faults.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/read_files.h"
#include "platform/trace/trace.h"
#include "platform/win32.h"

namespace {

class FolderFd {
public:
    explicit FolderFd(const std::string& path) : fd_(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderFd(const FolderFd&) = delete;
    FolderFd& operator=(const FolderFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

BOOL Refuse(const std::string& why, DWORD error) {
    std::string line = "DeleteFileA: " + why + "\n";
    OutputDebugStringA(line.c_str());
    SetLastError(error);
    return FALSE;
}

BOOL FailFromErrno(int error) {
    ov::SetLastErrorFromErrno(error);
    return FALSE;
}

bool StampAt(int folderFd, const std::string& name, ov::FileStamp* stamp) {
    struct stat info;
    if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    *stamp = ov::StampOf(info);
    return true;
}

// The move gave the entry a new change time; all else must be as checked.
bool SameButMoved(const ov::FileStamp& moved, const ov::FileStamp& checked) {
    ov::FileStamp expected = checked;
    expected.changed = moved.changed;
    return ov::SameFileUnchanged(moved, expected);
}

// A name in the same folder that nobody uses: hidden, after the file's own
// name as far as it fits a name's length.
std::string AsideName(const std::string& name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string suffix = ".oculview-delete-";
    constexpr size_t kRandom = 8;
    unsigned char bytes[kRandom] = {};
    if (::getentropy(bytes, sizeof bytes) != 0) {
        // Only uniqueness matters here, not secrecy.
        static unsigned counter = 0;
        unsigned long seed = (unsigned long)::getpid() * 2654435761u + ++counter;
        for (unsigned char& b : bytes) b = (unsigned char)(seed >>= 3);
    }
    constexpr size_t kNameMax = 255;
    size_t room = kNameMax - 1 - suffix.size() - kRandom;
    std::string aside = "." + name.substr(0, room) + suffix;
    for (unsigned char b : bytes) aside += kLetters[b % (sizeof kLetters - 1)];
    return aside;
}

// Moves `name` to a fresh aside name without replacing anything; false
// with errno where it cannot.
bool MoveAside(int folderFd, const std::string& name, std::string* aside) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        *aside = AsideName(name);
        if (::renameat2(folderFd, name.c_str(), folderFd, aside->c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system without the no-replace move: a plain one onto the
        // fresh name, which only a file made there this instant could hold.
        struct stat taken;
        if (::fstatat(folderFd, aside->c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
        return ::renameat(folderFd, name.c_str(), folderFd, aside->c_str()) == 0;
    }
    errno = EEXIST;
    return false;
}

// Puts back what was moved aside, unless the name has been taken meanwhile:
// nothing is replaced, so nothing is lost.
bool MoveBack(int folderFd, const std::string& aside, const std::string& name) {
    if (::renameat2(folderFd, aside.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A second name never replaces one either; then the aside one goes.
    if (::linkat(folderFd, aside.c_str(), folderFd, name.c_str(), 0) != 0) return false;
    ::unlinkat(folderFd, aside.c_str(), 0);
    return true;
}

// Test seams, not failing calls: with "DeleteFileA.pause-before-move",
// "DeleteFileA.pause-before-remove" or "DeleteFileA.pause-before-move-back"
// in OCULVIEW_FAULTS the process stops itself (SIGSTOP) just before it moves
// the checked entry aside, between the check of the moved entry and its
// removal, or before it puts back an entry that was not the one read, so
// that a test can change the folder at that moment and let it go on with
// SIGCONT.
void PauseForTest(const char* fault) {
    if (ov::FaultFires(fault)) ::raise(SIGSTOP);
}

BOOL DeleteRead(const std::string& path, const ov::ReadRecord& read) {
    std::string folder, name;
    ov::SplitFolderAndName(path, &folder, &name);
    FolderFd folderFd(folder);
    if (folderFd.get() < 0) return FailFromErrno(errno);
    struct stat folderNow;
    if (::fstat(folderFd.get(), &folderNow) != 0) return FailFromErrno(errno);
    if (!ov::SameFile(ov::StampOf(folderNow), read.folder))
        return Refuse(folder + " is not the folder " + name + " was read from; not deleted", ERROR_ACCESS_DENIED);

    ov::FileStamp before;
    if (!StampAt(folderFd.get(), name, &before)) return FailFromErrno(errno);
    if (!ov::SameFile(before, read.entry))
        return Refuse(path + " is not the file read under that name; not deleted", ERROR_ACCESS_DENIED);
    if (!ov::SameFileUnchanged(before, read.entry))
        return Refuse(path + " has changed since it was read; not deleted", ERROR_ACCESS_DENIED);

    PauseForTest("DeleteFileA.pause-before-move");
    std::string aside;
    if (!MoveAside(folderFd.get(), name, &aside)) return FailFromErrno(errno);
    ov::FileStamp moved;
    if (!StampAt(folderFd.get(), aside, &moved))
        return Refuse(path + " was taken from where it was moved aside while being deleted; not deleted",
                      ERROR_ACCESS_DENIED);
    if (!SameButMoved(moved, before)) {
        PauseForTest("DeleteFileA.pause-before-move-back");
        if (MoveBack(folderFd.get(), aside, name))
            return Refuse(path + " was replaced while being deleted; not deleted", ERROR_ACCESS_DENIED);
        return Refuse(path + " was replaced while being deleted, and what replaced it cannot have the name back; it "
                             "is kept as " + folder + "/" + aside + "; not deleted",
                      ERROR_ACCESS_DENIED);
    }
    PauseForTest("DeleteFileA.pause-before-remove");
    if (::unlinkat(folderFd.get(), aside.c_str(), 0) != 0) {
        int error = errno;
        MoveBack(folderFd.get(), aside, name);
        return FailFromErrno(error);
    }
    return TRUE;
}

}  // namespace

extern "C" BOOL DeleteFileA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(fileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string asked = ov::AbsolutePosixPath(ov::ToPosixPath(fileName));
    const std::string resolved = ov::ResolvePosixPath(fileName);
    const std::string resolvedNow = ov::AbsolutePosixPath(resolved);
    ov::ReadRecord read;
    if (ov::FindRead(asked, &read) || ov::FindRead(resolvedNow, &read)) {
        // The name must lead where it led when read: not to a case variant
        // that took the place of the file or of one of its folders.
        if (resolvedNow != read.posixPath)
            return Refuse(asked + " now finds " + resolvedNow + ", not the file read under that name (" +
                              read.posixPath + "); not deleted",
                          ERROR_ACCESS_DENIED);
        if (!DeleteRead(read.posixPath, read)) return FALSE;
        ov::ForgetRead(read.posixPath);
        ov::TraceEvent("file-deleted").Str("path", read.posixPath);
        return TRUE;
    }
    if (::unlink(resolved.c_str()) != 0) return FailFromErrno(errno);
    ov::TraceEvent("file-deleted").Str("path", resolved);
    return TRUE;
}
