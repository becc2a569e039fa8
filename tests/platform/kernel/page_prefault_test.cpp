// The page worker on blocks of its own mapping, so that nothing else of the
// process touches them: what becomes resident is the worker's doing.
#include "platform/kernel/page_prefault.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Mapping {
    explicit Mapping(size_t size) : bytes(size) {
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
    }
    ~Mapping() {
        if (base) munmap(base, bytes);
    }
    size_t resident() const {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> pages(bytes / page);
        if (mincore(base, bytes, pages.data()) != 0) return 0;
        size_t count = 0;
        for (unsigned char p : pages) count += p & 1;
        return count * page;
    }
    uint8_t* base = nullptr;
    size_t bytes;
};

bool SystemPutsPagesInPlace() {
    Mapping probe(size_t(sysconf(_SC_PAGESIZE)));
    return probe.base && madvise(probe.base, probe.bytes, ov::kPopulateWrite) == 0;
}

// Waits for the worker, which has no call that says it is done.
bool WaitForResident(const Mapping& m, size_t bytes) {
    for (int i = 0; i < 3000; ++i) {
        if (m.resident() >= bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class PagePrefault : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SystemPutsPagesInPlace()) GTEST_SKIP() << "the system cannot put pages in place ahead";
        ov::AllowPrefault();
    }
};

TEST_F(PagePrefault, AHandedOverBlockBecomesResidentWithItsContentsAsTheyWere) {
    // A block that starts and ends inside pages: only its whole pages are
    // the worker's, the neighbours' bytes on the shared ones stay as written.
    Mapping m(size_t(24) << 20);
    ASSERT_NE(m.base, nullptr);
    uint8_t* block = m.base + 100;
    const size_t bytes = m.bytes - 200;
    m.base[0] = 0x5A;
    block[0] = 0xA5;
    block[size_t(9) << 20] = 0x3C;
    ov::PrefaultInBackground(block, bytes);
    ASSERT_TRUE(WaitForResident(m, m.bytes - 2 * 4096));
    EXPECT_EQ(m.base[0], 0x5A);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[size_t(9) << 20], 0x3C);
    for (size_t at = 1; at < bytes; at += 4093) {
        if (at == size_t(9) << 20) continue;
        ASSERT_EQ(block[at], 0) << at;
    }
    ov::ForgetPrefault(block);
}

TEST_F(PagePrefault, NothingIsPutInPlaceOnceABlockIsForgottenNorForASmallBlock) {
    Mapping big(size_t(512) << 20), small(ov::kPrefaultMinBytes - 4096);
    ASSERT_NE(big.base, nullptr);
    ASSERT_NE(small.base, nullptr);
    ov::PrefaultInBackground(small.base, small.bytes);
    ov::PrefaultInBackground(big.base, big.bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ov::ForgetPrefault(big.base);
    const size_t atForget = big.resident();
    EXPECT_LT(atForget, big.bytes) << "the worker finished before it was stopped; the block is too small";
    // What a free would do next: the pages go back to the system.
    madvise(big.base, big.bytes, MADV_DONTNEED);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(big.resident(), 0u);
    EXPECT_EQ(small.resident(), 0u);
}

TEST_F(PagePrefault, AChildMadeByForkHasAQueueOfItsOwnAndAWorkerOfItsOwn) {
    Mapping parentBlock(size_t(512) << 20);
    ASSERT_NE(parentBlock.base, nullptr);
    ov::PrefaultInBackground(parentBlock.base, parentBlock.bytes);
    // The fork comes while the worker is at work, not while it is still
    // being started (the sanitizers' runtime cannot fork then).
    ASSERT_TRUE(WaitForResident(parentBlock, size_t(4) << 20));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A child that inherited the parent's queue would wait here forever
        // for a worker it does not have.
        alarm(60);
        ov::ForgetPrefault(parentBlock.base);
        Mapping childBlock(size_t(16) << 20);
        if (!childBlock.base) _exit(2);
        ov::PrefaultInBackground(childBlock.base, childBlock.bytes);
        _exit(WaitForResident(childBlock, childBlock.bytes) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ov::ForgetPrefault(parentBlock.base);
    // 3: the child's block was never put in place; a signal: it hung.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFEXITED(status) ? "exit status " : "signal ")
        << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
}

}  // namespace
