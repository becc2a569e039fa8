/*
 * Checks HeapAlloc and HeapFree on the process heap: zeroing on request, refusal of foreign heaps
 * and repeated frees, and a failure injected into a chosen call. Faults and kept pages outlive a
 * call, so the fixture clears both after each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/faults/faults.h"
#include "platform/kernel/page_blocks.h"
#include "platform/win32.h"

namespace {

class ProcessHeap : public ::testing::Test {
protected:
    void TearDown() override {
        ov::SetFaults("");
        ov::page_blocks::ReleaseKept();
    }
};

TEST_F(ProcessHeap, SmallAndPictureSizedBlocksAreZeroWhenAskedWhateverWasThereBefore) {
    // A header's worth, and a picture's DIB, whose memory is kept for the next.
    for (size_t bytes : {size_t(40), size_t(3840) * 1080 * 3 + 40}) {
        HANDLE heap = GetProcessHeap();
        auto* used = static_cast<unsigned char*>(HeapAlloc(heap, 0, bytes));
        ASSERT_NE(used, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(used) % 16, 0u) << bytes;
        // The block is dirtied before it is freed, so if its memory comes back, the zeros below
        // must be the work of HEAP_ZERO_MEMORY.
        std::memset(used, 0xC3, bytes);
        EXPECT_TRUE(HeapFree(heap, 0, used));
        auto* zeroed = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, bytes));
        ASSERT_NE(zeroed, nullptr) << bytes;
        for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(zeroed[i], 0) << bytes << " bytes, at " << i;
        EXPECT_TRUE(HeapFree(heap, 0, zeroed));
    }
}

TEST_F(ProcessHeap, FreeingTwiceOrOnAnotherHeapIsRefused) {
    HANDLE heap = GetProcessHeap();
    EXPECT_EQ(GetProcessHeap(), heap);
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
    void* big = HeapAlloc(heap, 0, 4u << 20);
    ASSERT_NE(big, nullptr);
    // The address of a local serves as a handle that is not the process heap.
    int other = 0;
    EXPECT_FALSE(HeapFree(&other, 0, big));
    EXPECT_EQ(HeapAlloc(&other, 0, 16), nullptr);
    // This succeeds only if the refused free above left the block allocated.
    EXPECT_TRUE(HeapFree(heap, 0, big));
    // Its pages are kept for the next picture, so the second free is seen.
    SetLastError(0);
    EXPECT_FALSE(HeapFree(heap, 0, big));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(ProcessHeap, TheFaultSeamFailsTheChosenCall) {
    // The number after @ picks the call that fails: the first allocation succeeds and the second
    // returns null.
    ov::SetFaults("HeapAlloc@2");
    void* first = HeapAlloc(GetProcessHeap(), 0, 100);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 100), nullptr);
    HeapFree(GetProcessHeap(), 0, first);
}

}  // namespace
