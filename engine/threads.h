// SPDX-License-Identifier: MIT
#pragma once

// The engine's worker threads as callers may use them: ParallelThreads (how many run, honouring
// VITRELLE_THREADS), LimitParallelThreads and ParallelFor (see gfx/parallel.h).
#include "gfx/parallel.h"
