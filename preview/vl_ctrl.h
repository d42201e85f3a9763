// SPDX-License-Identifier: MIT
#pragma once

#include "colour_value.h"
#include "edge_drag.h"
#include "image.h"
#include "preview_picture.h"
#include "preview_zoom.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <memory>

namespace vitrelle {

class CPreviewBackground;

// What lies under a client point: the image pixel (clamped into the image), its straight ARGB
// colour, whether the point was really over the image, and the edge code.
struct CVLHitResult {
    bool inside = false;
    int px = 0;
    int py = 0;
    ARGB color = 0xFF000000;
    int code = kEdgeNone;
};

// The zoomable, scrollable preview of the rendered image over a checkerboard, with a pixel
// readout and size for the status bar and edge dragging that reports margin changes to its owner.
// Client pixels are the viewport's device pixels and the zoom counts device pixels per image
// pixel, so that at zoom 1 each image pixel is one screen pixel on a scaled screen too.
class CVLCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kControlId = 9000;
    static constexpr int kReadoutPane = 0;  // status-bar pane of the pixel readout
    static constexpr int kSizePane = 101;   // status-bar pane of the image size
    static constexpr int kMinZoom = CPreviewZoom::kMin;
    static constexpr int kMaxZoom = CPreviewZoom::kMax;

    // `background` is the application's shared pair of checkerboard colours; the control writes
    // it in SetBackground but does not own it.
    explicit CVLCtrl(CPreviewBackground* background, QWidget* parent = nullptr);
    ~CVLCtrl() override;

    // Shows `image` (null: no image) and keeps a reference to it while it is shown. A bitmap whose
    // creation failed counts as no image. The scroll position stays unless it is out of range.
    void SetImage(std::shared_ptr<CVLBitmap> image);
    const std::shared_ptr<CVLBitmap>& Image() const { return image_; }

    // Device pixels per image pixel, 1 to 8 (clamped). Keeps the scroll position (in image pixels).
    void SetZoom(int zoom);
    int Zoom() const { return zoom_.Value(); }
    // One zoom step in (`direction` > 0) or out about the middle of the view, as the zoom keys
    // give it; reported like a step of the wheel.
    void StepZoom(int direction);

    // Stores the background mode (0 to 5, any other value is 5) and its colours in the shared pair.
    void SetBackground(int mode);
    int Background() const { return mode_; }

    // Recomputes the scroll ranges from the image size, the client size and the zoom, and pulls
    // the scroll position back into them.
    void RecalcScrollRange();

    // Scroll position and maxima in image pixels.
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    int ScrollMaxX() const { return maxX_; }
    int ScrollMaxY() const { return maxY_; }

    // `client` is in the viewport's device pixels.
    CVLHitResult HitTest(QPoint client) const;
    // The viewport's device pixel under `logical`, a point in its device-independent pixels.
    QPoint ClientPoint(QPointF logical) const;

    // Image pixels blended over the checkerboard so far: only pixels of a new image or a new
    // board colour are, the first time they are shown; other repaints copy.
    std::uint64_t BlendedPixels() const { return picture_.BlendedPixels(); }

    // kEdgeNone when no drag is in progress.
    int DragCode() const { return drag_.Code(); }
    const CVLEdgeDeltas& EdgeDeltas() const { return drag_.Deltas(); }
    bool IsHovering() const { return hover_; }

public slots:
    // Ends a drag in progress as it stands (reporting it finished); does nothing otherwise.
    void CancelMode();

signals:
    // Pane kReadoutPane gets the pixel readout, pane kSizePane the image size.
    void statusTextChanged(int paneId, const QString& text);
    // Emitted synchronously: while dragging whenever a delta changed (finished false), and once
    // when the drag ends or is cancelled (finished true). `deltas` is valid during the call only.
    void edgeDrag(bool finished, const vitrelle::CVLEdgeDeltas& deltas);
    // The zoom changed by Ctrl + wheel or a zoom key; `index` is the zoom minus one, the zoom combo box's item.
    void zoomChangedByWheel(int index);
    // Emitted synchronously before the pointer reads the image (pixel readout, start of an edge
    // drag): an owner whose image may lag behind its settings calls SetImage with the current one.
    void imageNeeded();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    bool HasImage() const { return !imageView_.isNull(); }
    int ImageWidth() const { return imageView_.width(); }
    int ImageHeight() const { return imageView_.height(); }

    qreal DeviceRatio() const;
    // The viewport's size in client (device) pixels.
    QSize ClientSize() const;
    // Schedules a repaint of client pixels, widened to whole device-independent pixels.
    void UpdateClient(const QRegion& client);

    // The image's edge lines in client pixels: left, top, right and bottom.
    QRect EdgeLines() const;
    void TrackEdgeDrag(QPoint client);
    void EndDrag(QPoint client, bool track);
    void ZoomByWheel(int delta, QPoint client);
    void ScrollTo(Qt::Orientation orientation, int position);
    void RedrawAll();

    // Draws the checkerboard and the image for the view pixels `view` (image pixels counted from
    // the client's top-left) with the painter's origin at view pixel `origin`.
    void Compose(QPainter& painter, const QRect& view, QPoint origin);
    // The pixels of the dotted frame in client coordinates (the outline, inclusive), or an empty
    // rectangle when no frame is shown.
    QRect FrameOutline() const;
    void DrawFrame(QPainter& painter);
    void RefreshFrame(const QRect& before);
    void SetStatusText(int pane, const QString& text) { emit statusTextChanged(pane, text); }

    QPointer<CPreviewBackground> background_;
    QImage scratch_;  // composed view pixels before enlargement; only grows
    CPreviewPicture picture_;
    QBrush frameDotsAcross_;
    QBrush frameDotsDown_;
    int scrollX_ = 0;
    int scrollY_ = 0;
    int maxX_ = 0;
    int maxY_ = 0;
    CPreviewZoom zoom_;
    int mode_ = 0;
    std::shared_ptr<CVLBitmap> image_;
    QImage imageView_;  // the image's own pixels, not a copy
    CEdgeDrag drag_;
    bool hover_ = false;
    bool syncingBars_ = false;  // the control itself is setting the scroll bars
};

}  // namespace vitrelle
