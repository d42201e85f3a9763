#pragma once

#include <functional>

namespace vitrelle {

// Runs body(i) for every i in [0, count), spread over the calling thread and helper threads kept
// for the life of the process (one fewer than the machine's hardware threads, at most 15), and
// returns when every call has returned; an exception from a body reaches the caller (bodies not
// yet started then do not run). The calls must not depend on each other's order. A call made
// from inside a body, while another thread's run holds the helpers, or in a child process after
// a fork, runs its bodies on its own thread, one after another.
void ParallelFor(int count, const std::function<void(int)>& body);

// How many threads ParallelFor may use at most, the calling one included.
int ParallelThreads();

// Runs body(first, end) over bands of the rows [begin, end) with ParallelFor, each band at least
// four rows and about `width` x 16384 pixels' worth of rows, so that a thread gets work worth
// handing over.
void ForRowBands(int begin, int end, int width, const std::function<void(int, int)>& body);

}  // namespace vitrelle
