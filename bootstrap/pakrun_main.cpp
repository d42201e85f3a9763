// SPDX-License-Identifier: MIT
#include "pakrun_worker.h"

// The bootstrapper takes no arguments: everything it needs is in the anchor of its own file.
int main()
{
    return pakrun::CPakrunWorker::RunOnWorkerThread() == pakrun::CRunOutcome::Completed ? 0 : 1;
}
