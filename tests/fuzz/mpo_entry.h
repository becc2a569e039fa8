// The MPO target's entry point, shared with the regression test of the
// normal suite: the bytes as an MP header for the index reader, then as an
// .mpo file through the whole loader.
#ifndef TESTS_FUZZ_MPO_ENTRY_H
#define TESTS_FUZZ_MPO_ENTRY_H

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"
#include "loading/mpo_decoder.h"
#include "loading/mpo_index.h"

namespace ovfuzz {

// Rewrites the scratch file in place: a file truncated to nothing and
// written again is flushed to the disk at once by some file systems, which
// would make every input cost a disk write.
inline bool RewriteScratch(const std::string& path, const uint8_t* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return false;
    bool ok = pwrite(fd, data, size, 0) == ssize_t(size) && ftruncate(fd, off_t(size)) == 0;
    return close(fd) == 0 && ok;
}

inline int FeedMpo(const uint8_t* data, size_t size) {
    // An MP header is at most one segment long.
    MpoPair pair;
    ReadMpoPairFromHeader(data, DWORD(size < 0xFFFF ? size : 0xFFFF), 64, uint64_t(size) + 64, &pair);
    const std::string& path = ScratchFile(".mpo");
    if (!RewriteScratch(path, data, size)) return 0;
    FreePackedDib(LoadMpoAsDib(path.c_str()));
    return 0;
}

}  // namespace ovfuzz

#endif
