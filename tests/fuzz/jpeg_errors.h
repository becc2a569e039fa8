// The JPEG target's entry: FeedJps with the library's fatal errors turned
// into a return (fuzz build only).
#ifndef TESTS_FUZZ_JPEG_ERRORS_H
#define TESTS_FUZZ_JPEG_ERRORS_H

#include <cstddef>
#include <cstdint>

namespace ovfuzz {
int FeedJpsGuarded(const uint8_t* data, size_t size);
}

#endif
