// The MPO target's entry point, shared with the regression test of the
// normal suite: the bytes as an MP header for the index reader, then as an
// .mpo file through the whole loader.
#ifndef TESTS_FUZZ_MPO_ENTRY_H
#define TESTS_FUZZ_MPO_ENTRY_H

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"
#include "loading/mpo_decoder.h"
#include "loading/mpo_index.h"

namespace ovfuzz {

inline int FeedMpo(const uint8_t* data, size_t size) {
    // An MP header is at most one segment long.
    MpoPair pair;
    ReadMpoPairFromHeader(data, DWORD(size < 0xFFFF ? size : 0xFFFF), 64, uint64_t(size) + 64, &pair);
    const std::string& path = ScratchFile(".mpo");
    if (!WriteScratch(path, data, size)) return 0;
    FreePackedDib(LoadMpoAsDib(path.c_str()));
    return 0;
}

}  // namespace ovfuzz

#endif
