// Directory search reads a folder once and lets the searches that follow
// within a moment reuse that reading, as long as the folder itself has not
// changed (see find_file.cpp for when a reading may be trusted).
#ifndef PLATFORM_KERNEL_FOLDER_SNAPSHOT_H
#define PLATFORM_KERNEL_FOLDER_SNAPSHOT_H

namespace ov {

// Drops the kept reading, so that the next search reads its folder afresh
// (benchmarks measuring a cold listing).
void ForgetFolderSnapshots();

}  // namespace ov

#endif
