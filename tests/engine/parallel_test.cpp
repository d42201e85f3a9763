// SPDX-License-Identifier: MIT
// The engine's helper threads: every body runs once, nested and concurrent runs finish,
// failures reach the caller, and a forked child still gets its work done.
#include "gfx/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace vitrelle {
namespace {

// Runs ParallelFor and ForRowBands on real threads and counts in atomics what was executed,
// because bodies may run at the same time. The tests share one pool and its running totals, so
// ParallelStats is read before and after a run and only the difference is checked. A changed
// thread limit also outlives its test and has to be lifted again. The rest covers the choice of
// the thread count, nested and simultaneous callers, exceptions and fork.
TEST(ParallelTest, EveryBodyRunsExactlyOnce)
{
    for (const int count : {0, 1, 2, 7, 1000}) {
        // Sized at construction because atomics can be neither copied nor moved, so the vector
        // could not grow later.
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        ParallelFor(count, [&](int i) { runs[std::size_t(i)].fetch_add(1); });
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(runs[std::size_t(i)].load(), 1) << "body " << i << " of " << count;
    }
}

TEST(ParallelTest, RowBandsCoverEveryRowOnce)
{
    struct Rows {
        int begin, end, width;
    };
    for (const Rows c :
         {Rows{0, 0, 100}, Rows{5, 6, 100}, Rows{0, 3, 100000}, Rows{10, 1000, 800}, Rows{0, 20000, 1}}) {
        const int begin = c.begin;
        const int end = c.end;
        const int width = c.width;
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(end));
        ForRowBands(begin, end, width, [&](int first, int last) {
            // Inside the lambda an ASSERT leaves only this band, not the test. It still stops a
            // bad range before it is used to index seen, which has room for rows 0 to end - 1.
            ASSERT_LE(begin, first);
            ASSERT_LE(first, last);
            ASSERT_LE(last, end);
            for (int row = first; row < last; ++row)
                seen[std::size_t(row)].fetch_add(1);
        });
        for (int row = begin; row < end; ++row)
            EXPECT_EQ(seen[std::size_t(row)].load(), 1) << "row " << row << " of " << begin << ".." << end;
    }
}

// A run wakes no more helpers than there are bodies besides the caller's own share.
TEST(ParallelTest, ARunWakesOnlyTheHelpersItsBodiesNeed)
{
    if (ParallelThreads() < 2)
        GTEST_SKIP() << "one thread: every run stays on the caller";
    const std::uint64_t helpers = std::uint64_t(ParallelThreads() - 1);
    for (const int count : {2, 3, 5, 64}) {
        const CParallelStats before = ParallelStats();
        std::atomic<int> done{0};
        ParallelFor(count, [&](int) { done.fetch_add(1); });
        const CParallelStats after = ParallelStats();
        EXPECT_EQ(done.load(), count);
        EXPECT_EQ(after.runs - before.runs, 1u) << count << " bodies";
        // The caller works too, so count bodies need at most count - 1 helpers: with 7 helpers, 3
        // bodies wake 2 and 64 bodies wake all 7.
        EXPECT_EQ(after.helpersWoken - before.helpersWoken, std::min(helpers, std::uint64_t(count - 1)))
            << count << " bodies";
    }
}

// A limit set at run time holds for the runs after it, down to the caller alone, and lifting it
// brings every thread back.
TEST(ParallelTest, ALimitCapsTheThreadsOfLaterRuns)
{
    const int all = ParallelThreads();
    for (const int limit : {1, 2, 3, all, all + 5}) {
        LimitParallelThreads(limit);
        EXPECT_EQ(ParallelThreads(), std::min(limit, all)) << "limit " << limit;
        const CParallelStats before = ParallelStats();
        std::vector<std::atomic<int>> runs(64);
        ParallelFor(64, [&](int i) { runs[std::size_t(i)].fetch_add(1); });
        const CParallelStats after = ParallelStats();
        for (const auto& r : runs)
            EXPECT_EQ(r.load(), 1) << "limit " << limit;
        // One of the allowed threads is the caller itself: limit 1 wakes nobody, and with 8
        // threads in all, limit 3 wakes 2 and limit 13 wakes 7.
        EXPECT_EQ(after.helpersWoken - before.helpersWoken, std::uint64_t(std::min(limit, all) - 1))
            << "limit " << limit;
    }
    // Later tests in this process use the same pool, so the limit must not stay behind.
    LimitParallelThreads(INT_MAX);
    EXPECT_EQ(ParallelThreads(), all);
}

TEST(ParallelTest, ThreadCountFromTheEnvironment)
{
    struct Setting {
        const char* value;
        int hardware;
        int threads;
    };
    // The value can lower the count but not raise it: "3" on 8 gives 3, "64" on 8 stays 8. Unset,
    // empty, zero, negative or partly numeric values fall back to the hardware count, which is
    // itself held between 1 and 16.
    for (const Setting c :
         {Setting{nullptr, 8, 8}, Setting{"", 8, 8}, Setting{"1", 8, 1}, Setting{"3", 8, 3}, Setting{"64", 8, 8},
          Setting{"0", 8, 8}, Setting{"-2", 8, 8}, Setting{"2x", 8, 8}, Setting{"four", 8, 8}, Setting{nullptr, 0, 1},
          Setting{nullptr, 64, 16}, Setting{"32", 64, 16}})
        EXPECT_EQ(ThreadsFor(c.value, c.hardware), c.threads)
            << "VITRELLE_THREADS=" << (c.value ? c.value : "(unset)") << " on " << c.hardware << " hardware threads";
}

TEST(ParallelTest, NestedAndConcurrentRunsFinish)
{
    std::atomic<int> inner{0};
    // The inner runs start while the outer run is still busy, so a design that made them wait for
    // its helpers could hang here.
    ParallelFor(8, [&](int) { ParallelFor(10, [&](int) { inner.fetch_add(1); }); });
    EXPECT_EQ(inner.load(), 80);

    // Two threads at once: one holds the helpers, the other works on its own thread.
    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                ParallelFor(16, [&](int) { total.fetch_add(1); });
        });
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(total.load(), 4 * 200 * 16);
}

TEST(ParallelTest, AFailingBodyReachesTheCallerAndTheHelpersCarryOn)
{
    // An exception that left a helper thread's own function would end the process, so it has to be
    // carried over to the calling thread. The second run shows that the pool still works
    // afterwards.
    EXPECT_THROW(ParallelFor(64,
                             [](int i) {
                                 if (i == 17)
                                     throw std::runtime_error("body 17");
                             }),
                 std::runtime_error);
    std::atomic<int> after{0};
    ParallelFor(64, [&](int) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 64);
}

TEST(ParallelTest, AForkedChildGetsItsWorkDone)
{
    ParallelFor(32, [](int) {});  // the helpers exist before the fork
    // fork copies only the calling thread, so the child inherits the pool's memory but none of its
    // helpers.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The child reports through its exit status and leaves by _exit, which skips the exit handlers
    // and buffered output copied from the parent.
    if (child == 0) {
        std::atomic<int> done{0};
        ParallelFor(32, [&](int) { done.fetch_add(1); });
        ::_exit(done.load() == 32 ? 0 : 1);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polled with WNOHANG, since a blocking wait would hang along with a stuck child. After 20
    // seconds the child is killed and reaped, and the test fails.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the child hung";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace vitrelle
