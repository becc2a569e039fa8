// Directory search reads a folder once and lets the searches that follow
// within a moment reuse that reading, as long as the folder itself has not
// changed (see find_file.cpp for when a reading may be trusted).
#ifndef PLATFORM_KERNEL_FOLDER_SNAPSHOT_H
#define PLATFORM_KERNEL_FOLDER_SNAPSHOT_H

#include <time.h>

namespace ov {

// The wall clock a kept reading is judged by, the clock the folder's own
// times are on. Tests put in one that runs ahead, so that a folder settles
// and a reading ages without waiting; null puts the system's back.
using FolderSnapshotClock = struct timespec (*)();
void SetFolderSnapshotClock(FolderSnapshotClock clock);

// Drops the kept reading, so that the next search reads its folder afresh
// (benchmarks measuring a cold listing).
void ForgetFolderSnapshots();

}  // namespace ov

#endif
