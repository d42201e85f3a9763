// SPDX-License-Identifier: MIT
#pragma once

#include "reporter.h"

namespace pakrun {

enum class CRunOutcome { Completed, Failed };

// Everything the bootstrapper does: find the anchor in its own file, extract the two carried
// files into the private folder, start the installer, wait for it and clean up.
class CPakrunWorker {
public:
    explicit CPakrunWorker(CReporter& reporter) : reporter_(reporter) {}

    // Reports any failure itself; returns when the installer has ended or was handed over.
    void UnpackAndRun();

    // Runs UnpackAndRun on a worker thread and waits for its end signal, which it gives whatever
    // the outcome. Failed when something was reported or the worker could not run.
    static CRunOutcome RunOnWorkerThread();

private:
    CReporter& reporter_;
};

}  // namespace pakrun
