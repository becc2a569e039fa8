/*
 * Checks that FaultInPages makes the pages of a shared memory segment resident without changing
 * what they hold. A System V segment stands in for the window's framebuffer, and mincore counts
 * its resident pages before and after the call. The first test depends on a kernel feature and is
 * skipped where a probe finds it lacking, while the second runs on any kernel.
 */
#include "platform/device/sdl/framebuffer_pages.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#ifndef MADV_POPULATE_WRITE
// For system headers that don't define it yet. The running kernel may still refuse the value,
// which is what the probe below finds out.
#define MADV_POPULATE_WRITE 23
#endif

namespace {

using ov::sdl::FaultInPages;

// A fresh segment of shared memory, as the X server hands a window's
// framebuffer over: none of its pages exists until touched.
class SharedSegment {
public:
    // A failure leaves base_ null instead of throwing, so a test has to assert base() before using
    // the segment.
    explicit SharedSegment(size_t bytes) : bytes_(bytes) {
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) return;
        void* at = shmat(id, nullptr, 0);
        // Marked for removal while still attached, so the segment doesn't outlive the process even
        // if a test crashes.
        shmctl(id, IPC_RMID, nullptr);  // gone with the last detach
        if (at != reinterpret_cast<void*>(-1)) base_ = static_cast<uint8_t*>(at);
    }
    ~SharedSegment() {
        if (base_) shmdt(base_);
    }
    uint8_t* base() const { return base_; }

    size_t residentPages() const {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        // mincore fills one byte per page, so the size is rounded up to count a partly used last
        // page.
        std::vector<unsigned char> resident((bytes_ + page - 1) / page);
        if (mincore(base_, bytes_, resident.data()) != 0) return 0;
        size_t count = 0;
        // Only the lowest bit tells whether the page is resident.
        for (unsigned char r : resident) count += r & 1;
        return count;
    }

private:
    size_t bytes_;
    uint8_t* base_ = nullptr;
};

bool KernelFaultsPagesIn() {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
    const bool works = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    return works;
}

TEST(FramebufferPages, AFullScreenSegmentIsResidentAfterwards) {
    if (!KernelFaultsPagesIn()) GTEST_SKIP() << "this kernel cannot fault pages in ahead";
    const size_t bytes = size_t(1920) * 4 * 1080;
    SharedSegment segment(bytes);
    ASSERT_NE(segment.base(), nullptr);
    // Without this the count at the end would prove nothing about the call.
    ASSERT_EQ(segment.residentPages(), 0u);
    FaultInPages(segment.base(), bytes);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(segment.residentPages(), (bytes + page - 1) / page);
}

TEST(FramebufferPages, WhatIsAlreadyDrawnStaysAndOddBoundsAreTaken) {
    // Drawn pixels on both sides of a range that starts and ends inside a
    // page: nothing in or around it changes.
    const size_t bytes = size_t(3) << 20;
    SharedSegment segment(bytes);
    ASSERT_NE(segment.base(), nullptr);
    // The step is just under 4096, so with 4 KB pages each page gets a mark, at an offset that
    // shifts by 3 bytes from one page to the next.
    for (size_t i = 0; i < bytes; i += 4093) segment.base()[i] = uint8_t(i * 7 + 1);
    FaultInPages(segment.base() + 123, bytes - 5000);
    FaultInPages(segment.base() + 77, 1);
    // An empty range and a null pointer have to be taken without a crash.
    FaultInPages(segment.base(), 0);
    FaultInPages(nullptr, 4096);
    for (size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(segment.base()[i], uint8_t(i * 7 + 1)) << i;
}

}  // namespace
