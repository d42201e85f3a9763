// SPDX-License-Identifier: MIT
#include "preview_renderer.h"

#include "render_stop.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace vitrelle {

CPreviewRenderer::CPreviewRenderer(QObject* parent) : QObject(parent)
{
    context_.canvases = canvases_;
}

CPreviewRenderer::~CPreviewRenderer()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        waiting_.reset();
        StopStaleDrawing();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
    // A result the worker posted before it stopped goes with this object's posted events.
}

CPreviewRenderer::CDone CPreviewRenderer::Run(CVLRenderContext& context, CJob& job)
{
    const auto start = std::chrono::steady_clock::now();
    renders_.fetch_add(1);
    CDone done;
    done.serial = job.serial;
    CVLParams& params = *job.params;
    done.extra = params.extra;
    if (params.direction == CVLParams::kHorizontal)
        done.image = RenderHorizontal(context, job.text, params, &done.geometry);
    else if (params.direction == CVLParams::kVertical)
        done.image = RenderVertical(context, job.text, params, &done.geometry);
    done.time = std::chrono::steady_clock::now() - start;
    return done;
}

bool CPreviewRenderer::UsesTexture(const CVLParams& params)
{
    for (const CVLBrushInfo* fill : {&params.canvasFill, &params.textFill, &params.shadowFill, &params.shadow2Fill})
        if (fill->fillType == CVLBrushInfo::kTexture && fill->texture)
            return true;
    return false;
}

std::chrono::nanoseconds CPreviewRenderer::RecentRenderTime() const
{
    return *std::max_element(recentRenderTimes_.begin(), recentRenderTimes_.end());
}

bool CPreviewRenderer::RendersHere() const
{
    // The last renders predict the next: typing changes one character at a time.
    return RecentRenderTime() < budget_;
}

void CPreviewRenderer::Request(std::u16string text, const CVLParams& params)
{
    CJob job;
    job.serial = ++requested_;
    job.text = std::move(text);
    job.params = std::make_unique<CVLParams>();
    job.params->CopyFrom(params);
    // Texture pictures are shared with the record, the colour windows' swatches and every copy of
    // it, and their bitmaps are made and referenced without locks: they are drawn here only.
    if (RendersHere() || UsesTexture(*job.params)) {
        {
            // Whatever waits for the worker is older than this.
            const std::lock_guard lock(mutex_);
            waiting_.reset();
            StopStaleDrawing();
        }
        RenderHere(job);
        return;
    }
    StartWorker();
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::make_unique<CJob>(std::move(job));
        StopStaleDrawing();
    }
    wake_.notify_one();
}

void CPreviewRenderer::Finish()
{
    if (IsCurrent())
        return;
    std::unique_lock lock(mutex_);
    if (waiting_ && waiting_->serial == requested_) {
        // Not started yet: rendering it here costs one render, never two.
        const std::unique_ptr<CJob> job = std::move(waiting_);
        StopStaleDrawing();
        lock.unlock();
        RenderHere(*job);
        return;
    }
    // The worker is drawing the newest request or has drawn it and its result is on the way.
    finished_.wait(lock, [this] { return lastDone_ && lastDone_->serial == requested_; });
    CDone done = *lastDone_;
    lock.unlock();
    Deliver(std::move(done));
}

void CPreviewRenderer::RenderHere(CJob& job)
{
    Deliver(Run(context_, job));
}

void CPreviewRenderer::Deliver(CDone done)
{
    lastRenderTime_ = done.time;
    recentRenderTimes_[nextRecent_] = done.time;
    nextRecent_ = (nextRecent_ + 1) % kRecentRenders;
    if (done.serial <= shown_)
        return;
    shown_ = done.serial;
    shownGeometry_ = done.geometry;
    shownExtras_ = done.extra;
    {
        const std::lock_guard lock(mutex_);
        if (lastDone_ && lastDone_->serial <= shown_)
            lastDone_.reset();
    }
    emit imageReady(done.image);
}

void CPreviewRenderer::StopStaleDrawing()
{
    if (drawing_ != 0)
        stopDrawing_.store(true);
}

void CPreviewRenderer::StartWorker()
{
    if (!worker_.joinable())
        worker_ = std::thread([this] { WorkerLoop(); });
}

void CPreviewRenderer::WorkerLoop()
{
    // Made on this thread: its fonts and layouts come from the thread's own Pango font map.
    CVLRenderContext context;
    context.canvases = canvases_;
    const CRenderStopScope stopScope(stopDrawing_);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || waiting_; });
        if (stop_)
            break;
        const std::unique_ptr<CJob> job = std::move(waiting_);
        drawing_ = job->serial;
        stopDrawing_.store(false);
        lock.unlock();
        CDone done = Run(context, *job);
        lock.lock();
        drawing_ = 0;
        // A stopped drawing is incomplete, and a newer request is on its way anyway.
        if (stopDrawing_.load())
            continue;
        lastDone_ = done;
        finished_.notify_all();
        QMetaObject::invokeMethod(
            this, [this, done = std::move(done)] { Deliver(done); }, Qt::QueuedConnection);
    }
}

}  // namespace vitrelle
