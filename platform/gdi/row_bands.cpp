#include "platform/gdi/row_bands.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

namespace ov {
namespace {

// More cores than this gain little on memory-bound work, and these
// machines are shared.
constexpr unsigned kMostBands = 4;

// Helpers that wait for bands, one band each per round.
class BandHelpers {
public:
    // Runs band(i, count) for i in [0, count), where count is `bands` or
    // fewer when not so many helpers could be started; band 0 runs on the
    // calling thread. False, with nothing run, when the helpers are busy
    // with another caller's bands.
    bool Run(unsigned bands, const std::function<void(unsigned, unsigned)>& band) {
        std::unique_lock<std::mutex> caller(use_, std::try_to_lock);
        if (!caller.owns_lock()) return false;
        unsigned helpers = Start(bands - 1);
        {
            std::lock_guard<std::mutex> guard(lock_);
            job_ = &band;
            bands_ = helpers + 1;
            pending_ = helpers;
            ++round_;
        }
        wake_.notify_all();
        band(0, helpers + 1);
        std::unique_lock<std::mutex> guard(lock_);
        done_.wait(guard, [this] { return pending_ == 0; });
        job_ = nullptr;
        return true;
    }

    int Started() {
        std::lock_guard<std::mutex> guard(lock_);
        return int(started_);
    }

private:
    // Starts helpers until there are `wanted`, or as many as the system
    // gives; returns how many there are.
    unsigned Start(unsigned wanted) {
        std::lock_guard<std::mutex> guard(lock_);
        while (started_ < wanted) {
            try {
                std::thread(&BandHelpers::Serve, this, started_ + 1, round_).detach();
            } catch (const std::system_error&) {
                break;
            }
            ++started_;
        }
        return std::min(started_, wanted);
    }

    // `seen` is the round under way when the helper was started: it waits
    // for the next.
    void Serve(unsigned index, unsigned seen) {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [&] { return round_ != seen; });
            seen = round_;
            if (index >= bands_) continue;
            const std::function<void(unsigned, unsigned)>* job = job_;
            const unsigned count = bands_;
            guard.unlock();
            (*job)(index, count);
            guard.lock();
            if (--pending_ == 0) done_.notify_one();
        }
    }

    std::mutex use_;  // one caller's bands at a time
    std::mutex lock_;
    std::condition_variable wake_, done_;
    const std::function<void(unsigned, unsigned)>* job_ = nullptr;
    unsigned bands_ = 0, pending_ = 0, round_ = 0, started_ = 0;
};

// The helpers of this process; a child made by fork has none of its
// parent's threads and starts its own.
BandHelpers& TheHelpers() {
    static BandHelpers* helpers = nullptr;
    static pid_t owner = 0;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (!helpers || owner != getpid()) {
        helpers = new BandHelpers;  // the threads wait on it until the process ends
        owner = getpid();
    }
    return *helpers;
}

thread_local bool tInBand = false;

}  // namespace

void ForEachRowBand(int rows, int rowsPerBand, const std::function<void(int first, int end)>& work) {
    if (rows <= 0) return;
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned fit = unsigned(std::max(1, rows / std::max(1, rowsPerBand)));
    const unsigned wanted = std::min({cores, kMostBands, fit});
    // A band's own work is never shared out again.
    if (wanted == 1 || tInBand) {
        work(0, rows);
        return;
    }
    const bool shared = TheHelpers().Run(wanted, [&](unsigned i, unsigned bands) {
        tInBand = true;
        work(int(int64_t(rows) * i / bands), int(int64_t(rows) * (i + 1) / bands));
        tInBand = false;
    });
    if (!shared) work(0, rows);
}

int RowBandHelpers() { return TheHelpers().Started(); }

}  // namespace ov
