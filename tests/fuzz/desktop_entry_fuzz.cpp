/*
 * Runs the layer's setup, then hands each libFuzzer input to the desktop entry check.
 */
#include "fuzz/fuzz_entries.h"
#include "fuzz/fuzz_setup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ovfuzz::SetUpLayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return ovfuzz::FeedDesktopEntry(data, size); }
