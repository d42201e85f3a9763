// SPDX-License-Identifier: MIT
#pragma once

#include "image.h"
#include "params.h"
#include "render.h"

#include <QObject>

#include <array>
#include <atomic>
#include <cstddef>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vitrelle {

// Renders the editor's record for the preview so that typing never waits: a render expected to
// fit in a frame is done at once on the interface thread, a longer one on a worker thread of its
// own, where the newest request replaces any that has not started and stops the one being drawn
// at its next pass. The image shown stays until the next one is ready; Finish brings it up to
// date for whoever needs the current image. Records with a texture fill are always drawn on the
// interface thread.
class CPreviewRenderer : public QObject {
    Q_OBJECT
public:
    // Renders expected to take this long or longer go to the worker: half a frame at 60 Hz,
    // leaving the other half for painting. The longest of the last few renders is the
    // expectation: on a busy machine one render of a record can take several times another, and
    // the one that is slow on the interface thread blocks typing.
    static constexpr std::chrono::nanoseconds kInterfaceBudget{8'000'000};
    static constexpr std::size_t kRecentRenders = 4;

    explicit CPreviewRenderer(QObject* parent = nullptr);
    // Stops a render in flight at its next pass and waits for it; waiting ones are dropped.
    ~CPreviewRenderer() override;

    // Zero sends every render to the worker; nanoseconds::max() keeps every render here.
    void SetInterfaceBudget(std::chrono::nanoseconds budget) { budget_ = budget; }

    // Asks for the image of `text` with a copy of `params`. Either emits imageReady before
    // returning or later from the event loop, unless a newer request comes first.
    void Request(std::u16string text, const CVLParams& params);
    // Whether the last image emitted belongs to the last request.
    bool IsCurrent() const { return shown_ == requested_; }
    // Makes the last request's image shown now: waits for the worker when it is drawing that very
    // request, otherwise renders it here. Emits imageReady when the image changes.
    void Finish();
    // How long the last finished render took, wherever it ran.
    std::chrono::nanoseconds LastRenderTime() const { return lastRenderTime_; }
    // Renders begun so far, here and on the worker, finished or stopped: one a request unless a
    // newer request stopped or skipped it.
    std::uint64_t Renders() const { return renders_.load(); }
    // The longest of the last kRecentRenders finished renders.
    std::chrono::nanoseconds RecentRenderTime() const;
    // The geometry of the image last emitted (why there is none, for a block too large for its
    // fixed canvas), and the canvas size its record asked for.
    const CVLRenderGeometry& ShownGeometry() const { return shownGeometry_; }
    const CVLExtraParams& ShownExtras() const { return shownExtras_; }
    // Where both threads' canvases come from: the memory of the image the preview let go
    // carries the next one.
    const CCanvasPool& Canvases() const { return *canvases_; }

signals:
    // The image of the newest request handled (null: no image); emitted on the interface thread.
    void imageReady(const std::shared_ptr<vitrelle::CVLBitmap>& image);

private:
    struct CJob {
        std::uint64_t serial = 0;
        std::u16string text;
        std::unique_ptr<CVLParams> params;
    };
    struct CDone {
        std::uint64_t serial = 0;
        std::shared_ptr<CVLBitmap> image;
        CVLRenderGeometry geometry;
        CVLExtraParams extra;
        std::chrono::nanoseconds time{};
    };

    bool RendersHere() const;
    static bool UsesTexture(const CVLParams& params);
    void RenderHere(CJob& job);
    void Deliver(CDone done);
    void StartWorker();
    // Under mutex_: the worker's current drawing is no longer wanted.
    void StopStaleDrawing();
    void WorkerLoop();
    CDone Run(CVLRenderContext& context, CJob& job);

    std::chrono::nanoseconds budget_ = kInterfaceBudget;
    const std::shared_ptr<CCanvasPool> canvases_ = std::make_shared<CCanvasPool>();
    // The interface thread's own engine state; the worker makes its own on its thread, since
    // Pango's font map and the engine's caches belong to one thread each.
    CVLRenderContext context_;
    std::uint64_t requested_ = 0;
    std::uint64_t shown_ = 0;
    std::chrono::nanoseconds lastRenderTime_{};
    std::array<std::chrono::nanoseconds, kRecentRenders> recentRenderTimes_{};
    std::size_t nextRecent_ = 0;
    CVLRenderGeometry shownGeometry_;
    CVLExtraParams shownExtras_;

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::unique_ptr<CJob> waiting_;
    std::uint64_t drawing_ = 0;  // the request the worker is drawing, 0 when idle
    // Raised when a newer request makes the worker's drawing useless: it stops between passes.
    std::atomic<bool> stopDrawing_{false};
    std::optional<CDone> lastDone_;
    std::atomic<std::uint64_t> renders_{0};
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace vitrelle
