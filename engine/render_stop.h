// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

namespace vitrelle {

// While it lives, renders on this thread end early once `stop` becomes true: the passes not yet
// begun are skipped and the image is incomplete. For a caller that renders ahead of its user and
// drops results that are no longer wanted; the flag may be raised from any thread.
class CRenderStopScope {
public:
    explicit CRenderStopScope(const std::atomic<bool>& stop);
    ~CRenderStopScope();
    CRenderStopScope(const CRenderStopScope&) = delete;
    CRenderStopScope& operator=(const CRenderStopScope&) = delete;

    // Whether a render on this thread has been asked to stop.
    static bool StopRequested();

private:
    const std::atomic<bool>* previous_;
};

}  // namespace vitrelle
