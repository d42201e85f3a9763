#include "gfx/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vitrelle {

namespace {

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

thread_local bool insideBody = false;

// After a run, helpers keep looking for the next one this long before they sleep: a rendering
// hands out several short runs in quick succession, and waking a sleeping thread takes longer
// than such a run.
constexpr auto kSpinBeforeSleeping = std::chrono::microseconds(50);

class CHelperPool {
public:
    CHelperPool() : owner_(::getpid())
    {
        const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        const unsigned helpers = std::min(hardware, 16u) - 1;
        for (unsigned i = 0; i < helpers; ++i)
            threads_.emplace_back([this] { Serve(); });
    }
    ~CHelperPool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_.store(true);
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }
    CHelperPool(const CHelperPool&) = delete;
    CHelperPool& operator=(const CHelperPool&) = delete;

    // Helper threads do not survive a fork: a child has only its own.
    int Threads() const { return ::getpid() == owner_ ? int(threads_.size()) + 1 : 1; }

    // False when another run holds the helpers.
    bool TryRun(int count, const std::function<void(int)>& body)
    {
        std::unique_lock runLock(runMutex_, std::try_to_lock);
        if (!runLock.owns_lock())
            return false;
        {
            std::lock_guard lock(mutex_);
            body_ = &body;
            count_ = count;
            next_.store(0);
            busy_.store(int(threads_.size()));
            generation_.fetch_add(1);
        }
        wake_.notify_all();
        Work(body, count);
        while (busy_.load() != 0)
            Pause();
        std::lock_guard lock(mutex_);
        body_ = nullptr;
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
        return true;
    }

private:
    // Takes bodies until none is left; the first exception is kept for the caller and the
    // bodies not yet started are skipped.
    void Work(const std::function<void(int)>& body, int count)
    {
        insideBody = true;
        try {
            for (int i = next_.fetch_add(1); i < count; i = next_.fetch_add(1))
                body(i);
        } catch (...) {
            next_.store(count);
            std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
        }
        insideBody = false;
    }

    void Serve()
    {
        std::uint64_t seen = 0;
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleeping;
            for (int spin = 0; generation_.load() == seen && !stopping_.load(); ++spin) {
                Pause();
                if (spin % 64 == 63 && std::chrono::steady_clock::now() > until)
                    break;
            }
            const std::function<void(int)>* body = nullptr;
            int count = 0;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_.load() || generation_.load() != seen; });
                if (stopping_.load())
                    return;
                seen = generation_.load();
                body = body_;
                count = count_;
            }
            Work(*body, count);
            busy_.fetch_sub(1);
        }
    }

    const pid_t owner_;
    std::vector<std::thread> threads_;
    std::mutex runMutex_;  // one run at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    const std::function<void(int)>* body_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    std::atomic<int> busy_{0};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> stopping_{false};
    std::exception_ptr failure_;
};

CHelperPool& Pool()
{
    static CHelperPool pool;
    return pool;
}

}  // namespace

int ParallelThreads()
{
    return Pool().Threads();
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
