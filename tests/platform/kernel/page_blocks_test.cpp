/*
 * Checks the store of large memory blocks behind Take and Give, which keeps a returned block for a
 * later request of about the same size and lets it go when sizes no longer match. Reuse is told
 * from a fresh mapping by the address or by a marker byte left in the block. Each Give passes the
 * size that was asked of Take.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/faults/faults.h"
#include "platform/kernel/page_blocks.h"
#include "platform/win32.h"

namespace {

namespace blocks = ov::page_blocks;

constexpr size_t kMiB = size_t(1) << 20;

class PageBlocks : public ::testing::Test {
protected:
    // The store is shared by the whole process, so a block left from earlier would change what
    // Take returns and what AnyKept reports.
    void SetUp() override { blocks::ReleaseKept(); }
    void TearDown() override {
        blocks::ReleaseKept();
        ov::SetFaults("");
    }
};

TEST_F(PageBlocks, ABlockGivenBackServesTheNextRequestOfItsSizeZeroedWhenAsked) {
    void* first = blocks::Take(12 * kMiB, false);
    ASSERT_NE(first, nullptr);
    // On a huge page's boundary, so that all of it can be in huge pages.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % (2 * kMiB), 0u);
    std::memset(first, 0x5A, 12 * kMiB);
    blocks::Give(first, 12 * kMiB);
    EXPECT_TRUE(blocks::AnyKept());

    // Left as it was for a caller that writes it all; zero for one that reads.
    void* again = blocks::Take(12 * kMiB, false);
    ASSERT_EQ(again, first);
    EXPECT_EQ(static_cast<unsigned char*>(again)[12 * kMiB - 1], 0x5A);
    blocks::Give(again, 12 * kMiB);
    // A request 100 bytes short still gets the kept block. The loop's step is just under 4096, so
    // each 4 KiB page is sampled.
    auto* zeroed = static_cast<unsigned char*>(blocks::Take(12 * kMiB - 100, true));
    ASSERT_EQ(static_cast<void*>(zeroed), first);
    for (size_t i = 0; i < 12 * kMiB; i += 4093) ASSERT_EQ(zeroed[i], 0) << i;
    EXPECT_FALSE(blocks::AnyKept());
    blocks::Give(zeroed, 12 * kMiB - 100);
}

TEST_F(PageBlocks, KeptBlocksGoBackWhenThePicturesChangeSize) {
    // reused means the marker byte survived into the second Take; stillKept means the store holds
    // a block after it. With 12 MiB kept and 8 MiB asked, the request gets a new mapping and the
    // old block stays; with 20 MiB kept it is dropped.
    struct Case {
        const char* what;
        size_t kept, asked;
        bool reused, stillKept;
    } cases[] = {
        {"the same size", 8 * kMiB, 8 * kMiB, true, false},
        {"an eighth smaller", 18 * kMiB, 16 * kMiB, true, false},
        {"a little larger: the pictures grew", 8 * kMiB, 8 * kMiB + 4096, false, false},
        {"a third smaller: may serve another block of the picture", 12 * kMiB, 8 * kMiB, false, true},
        {"over twice as large: the pictures shrank", 20 * kMiB, 8 * kMiB, false, false},
        {"too large to be kept at all", 96 * kMiB, 96 * kMiB, false, false},
    };
    for (const Case& c : cases) {
        blocks::ReleaseKept();
        auto* old = static_cast<unsigned char*>(blocks::Take(c.kept, false));
        ASSERT_NE(old, nullptr) << c.what;
        old[0] = 0x77;
        blocks::Give(old, c.kept);
        // A fresh mapping may come at the same address, but zero.
        auto* next = static_cast<unsigned char*>(blocks::Take(c.asked, false));
        ASSERT_NE(next, nullptr) << c.what;
        EXPECT_EQ(next[0] == 0x77, c.reused) << c.what;
        EXPECT_EQ(blocks::AnyKept(), c.stillKept) << c.what;
        blocks::Give(next, c.asked);
    }
}

TEST_F(PageBlocks, OnlyTheNewestFewAreKept) {
    // A picture's four blocks, then a fifth of the same size: the oldest goes.
    void* given[5];
    // All five are taken before one is given back, since otherwise Take could hand out the same
    // block again.
    for (void*& block : given) ASSERT_NE(block = blocks::Take(2 * kMiB, false), nullptr);
    for (void* block : given) blocks::Give(block, 2 * kMiB);
    // The block given back first must not be among the four returned; their order is left open.
    for (int i = 4; i >= 1; --i) {
        void* again = blocks::Take(2 * kMiB, false);
        EXPECT_TRUE(again == given[1] || again == given[2] || again == given[3] || again == given[4]);
    }
    EXPECT_FALSE(blocks::AnyKept());
}

}  // namespace
