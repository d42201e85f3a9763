// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

namespace vitrelle {

// Runs body(i) for every i in [0, count), spread over the calling thread and helper threads kept
// for the life of the process, started when a run first needs them (one fewer than the machine's hardware threads, at
// most 15, or than the environment variable VITRELLE_THREADS asks for; 1 keeps every run on the calling thread), and
// returns when every call has returned. Sleeping helpers are woken only as many as there are bodies besides the
// caller's share, and they sleep again as soon as no body is left. An exception from a body reaches the caller (bodies
// not yet started then do not run). The calls must not depend on each other's order. A call made from inside a body,
// while another thread's run holds the helpers, or in a child process after a fork, runs its bodies on its own thread,
// one after another.
void ParallelFor(int count, const std::function<void(int)>& body);

// How many threads ParallelFor may use at most, the calling one included.
int ParallelThreads();

// Lets the runs from now on use at most `threads` threads (at least 1, the caller), within the
// count the process started with: a benchmark compares one thread with all of them in one run.
void LimitParallelThreads(int threads);

// The thread count for a VITRELLE_THREADS setting (null or empty when unset) on a machine with
// `hardware` hardware threads: a whole number from 1 up, at most the machine's and at most 16;
// anything else gives the machine's.
int ThreadsFor(const char* setting, int hardware);

// Runs that went to the helper threads since the process started, how many helpers they woke
// in all, and how many helper threads have been started.
struct CParallelStats {
    std::uint64_t runs = 0;
    std::uint64_t helpersWoken = 0;
    std::uint64_t helpersStarted = 0;
};
CParallelStats ParallelStats();

// Runs body(first, end) over bands of the rows [begin, end) with ParallelFor, each band at least
// four rows and about `width` x 16384 pixels' worth of rows, so that a thread gets work worth
// handing over.
void ForRowBands(int begin, int end, int width, const std::function<void(int, int)>& body);

}  // namespace vitrelle
