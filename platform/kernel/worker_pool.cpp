#include "platform/kernel/worker_pool.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ov {
namespace {

// More cores than this gain little on memory-bound work, and these
// machines are shared.
constexpr int kMostWorkers = kMostBands - 1;  // and the caller
// The bands' work is loops over pixels and system calls.
constexpr size_t kWorkerStack = size_t(256) << 10;

class Pool {
public:
    // Runs band(i, count) for i in [0, count), where count is `bands` or
    // fewer when not so many workers could be started; band 0 runs on the
    // calling thread. False, with nothing run, when the workers are busy
    // with another caller's bands.
    bool Run(int bands, const std::function<void(int, int)>& band) {
        std::unique_lock<std::mutex> caller(use_, std::try_to_lock);
        if (!caller.owns_lock()) return false;
        const int workers = Start(bands - 1);
        {
            std::lock_guard<std::mutex> guard(lock_);
            job_ = &band;
            bands_ = workers + 1;
            pending_ = workers;
            ++round_;
        }
        wake_.notify_all();
        band(0, workers + 1);
        std::unique_lock<std::mutex> guard(lock_);
        done_.wait(guard, [this] { return pending_ == 0; });
        job_ = nullptr;
        return true;
    }

    int Started() {
        std::lock_guard<std::mutex> guard(lock_);
        return started_;
    }

private:
    struct Start_ {
        Pool* pool;
        int index;
        unsigned round;
    };

    // Starts workers until there are `wanted`, or as many as the system
    // gives; returns how many there are. The threads are made with small
    // stacks, and nothing of theirs is ever taken from or given back to the
    // C heap, so that they add no arena to the process's address space.
    int Start(int wanted) {
        std::lock_guard<std::mutex> guard(lock_);
        pthread_attr_t attributes;
        if (started_ >= wanted || pthread_attr_init(&attributes) != 0) return std::min(started_, wanted);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_attr_setstacksize(&attributes, kWorkerStack);
        while (started_ < wanted) {
            starts_[started_] = Start_{this, started_ + 1, round_};
            pthread_t thread;
            if (pthread_create(&thread, &attributes, &Pool::Serve, &starts_[started_]) != 0) break;
            ++started_;
        }
        pthread_attr_destroy(&attributes);
        return std::min(started_, wanted);
    }

    static void* Serve(void* start) {
        const Start_ how = *static_cast<Start_*>(start);
        how.pool->Serve(how.index, how.round);
        return nullptr;
    }

    // `seen` is the round under way when the worker was started: it waits
    // for the next.
    void Serve(int index, unsigned seen) {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [&] { return round_ != seen; });
            seen = round_;
            if (index >= bands_) continue;
            const std::function<void(int, int)>* job = job_;
            const int count = bands_;
            guard.unlock();
            (*job)(index, count);
            guard.lock();
            if (--pending_ == 0) done_.notify_one();
        }
    }

    std::mutex use_;  // one caller's bands at a time
    std::mutex lock_;
    std::condition_variable wake_, done_;
    const std::function<void(int, int)>* job_ = nullptr;
    int bands_ = 0, pending_ = 0, started_ = 0;
    unsigned round_ = 0;
    Start_ starts_[kMostWorkers];
};

// The pool of this process; a child made by fork has none of its parent's
// threads and starts its own.
Pool& ThePool() {
    static Pool* pool = nullptr;
    static pid_t owner = 0;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (!pool || owner != getpid()) {
        pool = new Pool;  // the workers wait on it until the process ends
        owner = getpid();
    }
    return *pool;
}

thread_local bool tInBand = false;

}  // namespace

void RunInBands(int count, int leastPerBand, const std::function<void(int first, int end)>& work) {
    RunInBands(count, leastPerBand, [&work](int, int first, int end) { work(first, end); });
}

void RunInBands(int count, int leastPerBand, const std::function<void(int band, int first, int end)>& work) {
    if (count <= 0) return;
    static const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int fit = std::max(1, count / std::max(1, leastPerBand));
    const int wanted = std::min({cores, kMostWorkers + 1, fit});
    // A band's own work is never shared out again.
    if (wanted == 1 || tInBand) {
        work(0, 0, count);
        return;
    }
    const bool shared = ThePool().Run(wanted, [&](int i, int bands) {
        tInBand = true;
        work(i, int(int64_t(count) * i / bands), int(int64_t(count) * (i + 1) / bands));
        tInBand = false;
    });
    if (!shared) work(0, 0, count);
}

int PoolWorkers() { return ThePool().Started(); }

}  // namespace ov
