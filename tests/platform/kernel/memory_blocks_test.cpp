/*
 * Exercises the Win32 global and local heap calls and what their handles mean. A movable block has
 * to be locked before its memory can be reached, while a fixed block's handle is the memory
 * itself. Further tests cover handles that are no longer valid, failures injected by fault name
 * and a request too large to serve. Return values and the last error are checked together, since
 * some results can only be told apart by both.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/faults/faults.h"
#include "platform/win32.h"

namespace {

class MemoryBlocks : public ::testing::Test {
protected:
    // TearDown runs even when an ASSERT ends a test early, so a fault set inside one test is
    // replaced before the next starts.
    void TearDown() override { ov::SetFaults(""); }
};

TEST_F(MemoryBlocks, MovableBlockHandleIsNotItsMemoryAndCountsLocks) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 1000u);
    unsigned char* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(static_cast<void*>(bytes), block);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(bytes[i], 0) << i;
    std::memset(bytes, 0xAB, 1000);

    EXPECT_EQ(GlobalLock(block), bytes);  // second lock, same memory
    EXPECT_TRUE(GlobalUnlock(block));     // still locked once
    // FALSE has two meanings here, told apart by the last error: this call takes the lock count
    // from 1 to 0 and reports success, while the next finds it already at 0.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(GlobalUnlock(block));  // not locked any more
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(MemoryBlocks, FixedBlockHandleIsItsMemory) {
    HGLOBAL block = GlobalAlloc(GPTR, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), block);
    EXPECT_EQ(static_cast<unsigned char*>(block)[63], 0);
    EXPECT_EQ(GlobalSize(block), 64u);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(MemoryBlocks, UnknownOrFreedHandlesAreRefused) {
    HGLOBAL block = GlobalAlloc(GHND, 16);
    // GlobalFree returns null on success and the handle itself on failure.
    ASSERT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), block);  // a second free fails and says so
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST_F(MemoryBlocks, GlobalAllocFaultFailsWithNullOnlyWhereAsked) {
    // The number picks one call: the first and third allocations succeed and only the second
    // fails.
    ov::SetFaults("GlobalAlloc@2");
    HGLOBAL first = GlobalAlloc(GHND, 8);
    HGLOBAL second = GlobalAlloc(GHND, 8);
    HGLOBAL third = GlobalAlloc(GHND, 8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_NE(third, nullptr);
    GlobalFree(first);
    GlobalFree(third);

    ov::SetFaults("GlobalAlloc");
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 8), nullptr);
    // Local blocks are a different call.
    HLOCAL local = LocalAlloc(LPTR, 8);
    EXPECT_NE(local, nullptr);
    LocalFree(local);
}

TEST_F(MemoryBlocks, HugeRequestFailsCleanly) {
    // This is the largest SIZE_T value, so adding even a few bytes of bookkeeping to it would wrap
    // round to a small size.
    EXPECT_EQ(GlobalAlloc(GHND, SIZE_T(-1)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
}

TEST_F(MemoryBlocks, LocalBlocksBehaveAlike) {
    HLOCAL fixed = LocalAlloc(LPTR, 32);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(static_cast<char*>(fixed)[31], 0);
    EXPECT_EQ(LocalSize(fixed), 32u);
    EXPECT_EQ(LocalFree(fixed), nullptr);

    HLOCAL movable = LocalAlloc(LMEM_MOVEABLE, 4);
    void* memory = LocalLock(movable);
    ASSERT_NE(memory, nullptr);
    EXPECT_NE(memory, movable);
    // The single lock is released, so the count reaches 0 and FALSE is the expected result.
    EXPECT_FALSE(LocalUnlock(movable));
    EXPECT_EQ(LocalFree(movable), nullptr);
}

}  // namespace
