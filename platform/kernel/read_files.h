// The files the layer reads: pictures, resource modules, version information.
// Only a regular file is ever read, and opening one never waits: a FIFO, a
// device, a socket or a folder counts as a file that cannot be opened. The
// identity of every file read is kept under its name, so that DeleteFileA
// can tell whether that name still names the file the program read.
#ifndef PLATFORM_KERNEL_READ_FILES_H
#define PLATFORM_KERNEL_READ_FILES_H

#include <string>

namespace ov {

// A descriptor for reading (close-on-exec, reads block as usual), or -1 with
// errno set: EISDIR for a folder, EACCES for anything else that is not a
// regular file. `accessMode` is O_RDONLY or O_RDWR.
int OpenFileForReading(const std::string& posixPath, int accessMode);

// True when a file was read under the name and the name now names another
// one; false for a name never read, or one that names nothing now.
bool NamesAnotherFileThanRead(const std::string& posixPath);

// The name no longer stands for what was read under it (the file is gone).
void ForgetLastRead(const std::string& posixPath);

}  // namespace ov

#endif
