// SPDX-License-Identifier: MIT
#include "gfx/parallel.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vitrelle {

namespace {

thread_local bool insideBody = false;

// Sleeps while `word` still holds `expected`; may return early. No spinning: on a loaded
// machine a spinning thread takes the core from the thread it waits for.
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected)
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<std::uint32_t>& word, int threads)
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, threads, nullptr, nullptr, 0);
}

// One run of ParallelFor, on the caller's stack: helpers reach it only through a seat.
struct CRun {
    const std::function<void(int)>* body = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;

    // Takes bodies until none is left; the first exception is kept for the caller and the
    // bodies not yet started are skipped.
    void Work()
    {
        const bool outer = !insideBody;
        insideBody = true;
        try {
            for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
                (*body)(i);
        } catch (...) {
            next.store(count);
            std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
        if (outer)
            insideBody = false;
    }
};

// The seats of the current run (low 16 bits: seats still free, high 16 bits: helpers seated and
// not yet done), in one word so that the caller can close the free seats and sleep until the
// seated helpers are done with a single futex.
constexpr std::uint32_t kSeated = 1u << 16;
constexpr std::uint32_t kFreeMask = kSeated - 1;

class CHelperPool {
public:
    // No helper starts here: most runs of a small image have a single body, and every thread
    // started costs the process its creation and a stack.
    explicit CHelperPool(int threads) : owner_(::getpid()), threads_(threads) {}
    ~CHelperPool()
    {
        stopping_.store(true);
        epoch_.fetch_add(1);
        FutexWake(epoch_, INT_MAX);
        for (std::thread& t : helpers_)
            t.join();
    }
    CHelperPool(const CHelperPool&) = delete;
    CHelperPool& operator=(const CHelperPool&) = delete;

    // Helper threads do not survive a fork: a child has only its own.
    int Threads() const { return ::getpid() == owner_ ? std::min(threads_, limit_.load()) : 1; }
    void Limit(int threads) { limit_.store(std::max(threads, 1)); }

    CParallelStats Stats() const { return {runs_.load(), woken_.load(), started_.load()}; }

    // False when another run holds the helpers.
    bool TryRun(int count, const std::function<void(int)>& body)
    {
        std::unique_lock runLock(runMutex_, std::try_to_lock);
        if (!runLock.owns_lock())
            return false;
        CRun run;
        run.body = &body;
        run.count = count;
        // The caller takes bodies too, so one helper fewer than bodies is enough.
        const int wanted = std::min(count - 1, Threads() - 1);
        run_.store(&run);
        StartHelpers(wanted);
        seats_.store(std::uint32_t(wanted));
        epoch_.fetch_add(1);
        FutexWake(epoch_, wanted);
        runs_.fetch_add(1, std::memory_order_relaxed);
        woken_.fetch_add(std::uint64_t(wanted), std::memory_order_relaxed);
        run.Work();
        // No body is left to start: close the free seats, then sleep until the seated helpers
        // have finished the bodies they took.
        std::uint32_t state = seats_.load();
        while (!seats_.compare_exchange_weak(state, state & ~kFreeMask)) {
        }
        for (state &= ~kFreeMask; state != 0; state = seats_.load())
            FutexWait(seats_, state);
        run_.store(nullptr);
        if (run.failure)
            std::rethrow_exception(run.failure);
        return true;
    }

private:
    // Starts helpers until `wanted` exist; a new one sees the epoch of the run that started it
    // and takes a seat in it like a woken one. Called with the run lock held.
    void StartHelpers(int wanted)
    {
        while (int(helpers_.size()) < wanted) {
            helpers_.emplace_back([this] { Serve(); });
            started_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    void Serve()
    {
        // From the first epoch: a helper that starts late still sees the runs and the stop
        // that came before it.
        std::uint32_t seen = 0;
        for (;;) {
            while (epoch_.load() == seen)
                FutexWait(epoch_, seen);
            // Stopping is set before the epoch moves on: an epoch read first cannot hide it.
            seen = epoch_.load();
            if (stopping_.load())
                return;
            // A free seat admits this helper to the run; a helper woken for a run that others
            // have filled or that is over goes back to sleep.
            std::uint32_t state = seats_.load();
            while ((state & kFreeMask) != 0 && !seats_.compare_exchange_weak(state, state - 1 + kSeated)) {
            }
            if ((state & kFreeMask) == 0)
                continue;
            run_.load()->Work();
            // The last seated helper of a closed run wakes its caller.
            if (seats_.fetch_sub(kSeated) == kSeated)
                FutexWake(seats_, 1);
        }
    }

    const pid_t owner_;
    const int threads_;                 // the most a run may use, the caller included
    std::vector<std::thread> helpers_;  // started as runs first need them
    std::mutex runMutex_;               // one run at a time
    std::atomic<CRun*> run_{nullptr};
    std::atomic<std::uint32_t> seats_{0};
    std::atomic<std::uint32_t> epoch_{0};  // a new run or stopping
    std::atomic<bool> stopping_{false};
    std::atomic<int> limit_{INT_MAX};
    std::atomic<std::uint64_t> runs_{0};
    std::atomic<std::uint64_t> woken_{0};
    std::atomic<std::uint64_t> started_{0};
};

CHelperPool& Pool()
{
    static CHelperPool pool(ThreadsFor(std::getenv("VITRELLE_THREADS"), int(std::thread::hardware_concurrency())));
    return pool;
}

}  // namespace

int ThreadsFor(const char* setting, int hardware)
{
    const int limit = std::clamp(hardware, 1, 16);
    if (setting == nullptr || *setting == '\0')
        return limit;
    char* end = nullptr;
    const long wanted = std::strtol(setting, &end, 10);
    if (*end != '\0' || wanted < 1)
        return limit;
    return int(std::min<long>(wanted, limit));
}

int ParallelThreads()
{
    return Pool().Threads();
}

void LimitParallelThreads(int threads)
{
    Pool().Limit(threads);
}

CParallelStats ParallelStats()
{
    return Pool().Stats();
}

void ParallelFor(int count, const std::function<void(int)>& body)
{
    if (count <= 0)
        return;
    if (count > 1 && !insideBody && Pool().Threads() > 1 && Pool().TryRun(count, body))
        return;
    const bool outer = !insideBody;
    insideBody = true;
    try {
        for (int i = 0; i < count; ++i)
            body(i);
    } catch (...) {
        if (outer)
            insideBody = false;
        throw;
    }
    if (outer)
        insideBody = false;
}

void ForRowBands(int begin, int end, int width, const std::function<void(int, int)>& body)
{
    const std::int64_t rows = std::max(0, end - begin);
    if (rows == 0)
        return;
    const std::int64_t byArea = rows * std::max(width, 1) / 4096;
    const int bands = int(std::clamp<std::int64_t>(std::min(byArea, rows / 2), 1, std::int64_t(ParallelThreads()) * 3));
    ParallelFor(bands, [&](int i) { body(begin + int(rows * i / bands), begin + int(rows * (i + 1) / bands)); });
}

}  // namespace vitrelle
