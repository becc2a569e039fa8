// The files the layer reads: pictures, resource modules, version information.
// Only a regular file is ever read, and opening one never waits: a FIFO, a
// device, a socket or a folder counts as a file that cannot be opened. What
// was read under a name is kept (the path the name resolved to, the folder
// holding it, the entry itself as it was then), so that DeleteFileA removes
// that file as it was read or nothing.
#ifndef PLATFORM_KERNEL_READ_FILES_H
#define PLATFORM_KERNEL_READ_FILES_H

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <string>

namespace ov {

// What tells one file from another, and one state of a file from a later
// one: a file rewritten in place, or a new file that got the inode of a
// removed one, has another change time or size.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;  // S_IFMT bits
    off_t size = 0;
    struct timespec changed {};
    struct timespec modified {};
};

FileStamp StampOf(const struct stat& info);
bool SameFile(const FileStamp& a, const FileStamp& b);  // device and inode
// The same file, not touched since: also its type, size and change time.
bool SameFileUnchanged(const FileStamp& a, const FileStamp& b);

struct ReadRecord {
    std::string posixPath;  // absolute, as resolved when read
    FileStamp folder;       // the folder holding it
    FileStamp entry;        // the entry under its name (a link itself, not its target)
};

// A descriptor for reading (close-on-exec, reads block as usual), or -1 with
// errno set: EISDIR for a folder, EACCES for anything else that is not a
// regular file. `accessMode` is O_RDONLY or O_RDWR. The read is kept under
// the path given.
int OpenFileForReading(const std::string& posixPath, int accessMode);

// The same for a path as a call takes it, resolved case-blind; the read is
// kept under the name asked for as well as under the path it resolved to.
int OpenFileNamedForReading(const char* windowsPath, int accessMode);

// The last read kept under an absolute POSIX path; false when none was.
bool FindRead(const std::string& absolutePath, ReadRecord* record);

// The file is gone: every name that stood for what was read at that path
// is forgotten, so that what appears there later counts as never read.
void ForgetRead(const std::string& absolutePath);

}  // namespace ov

#endif
