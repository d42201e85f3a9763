// SPDX-License-Identifier: MIT
#include "vl_ctrl.h"

#include "bitmap_view.h"
#include "preview_background.h"
#include "preview_scroll_bar.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace vitrelle {

namespace {

// The image lies this many image pixels inside the scrollable content on every side.
constexpr int kBorder = CPreviewPicture::kBorder;
constexpr int kLineStep = 8;
constexpr int kWheelStep = 24;  // image pixels per wheel notch
constexpr int kWheelNotch = 120;
constexpr int kFrameDot = 3;  // frame dots and gaps, in client pixels
constexpr int kInitialScratchWidth = 1920;
constexpr int kInitialScratchHeight = 1080;

constexpr std::array<Qt::CursorShape, 9> kEdgeCursors{
    Qt::ArrowCursor,   Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
    Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
};

// The smallest rectangle of `to` units that covers `r` given in `from` units, `from` / `to`
// being `scale`.
QRect Covering(const QRect& r, qreal scale)
{
    const int left = int(std::floor(r.left() * scale));
    const int top = int(std::floor(r.top() * scale));
    const int right = int(std::ceil((r.right() + 1) * scale));
    const int bottom = int(std::ceil((r.bottom() + 1) * scale));
    return QRect(left, top, right - left, bottom - top);
}

QRegion OutlineRegion(const QRect& r)
{
    if (r.isEmpty())
        return {};
    QRegion region(r.left(), r.top(), r.width(), 1);
    region += QRect(r.left(), r.bottom(), r.width(), 1);
    region += QRect(r.left(), r.top(), 1, r.height());
    region += QRect(r.right(), r.top(), 1, r.height());
    return region;
}

QString SizeText(int width, int height)
{
    return QStringLiteral("%1×%2").arg(width).arg(height);
}

}  // namespace

CVLCtrl::CVLCtrl(CPreviewBackground* background, QWidget* parent) : QAbstractScrollArea(parent), background_(background)
{
    setObjectName(QString::number(kControlId));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBar(new CPreviewScrollBar(Qt::Horizontal));
    setVerticalScrollBar(new CPreviewScrollBar(Qt::Vertical));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);
    // The scroll bars belong to the control as a whole: the wheel over them scrolls or zooms it.
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);

    // Every pixel of the client is painted each time.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);

    if (background_)
        connect(background_, &CPreviewBackground::changed, this, &CVLCtrl::RedrawAll);
    connect(&zoom_, &CPreviewZoom::changed, this, [this] {
        RecalcScrollRange();
        RedrawAll();
    });
    RecalcScrollRange();
}

CVLCtrl::~CVLCtrl() = default;

qreal CVLCtrl::DeviceRatio() const
{
    return viewport()->devicePixelRatioF();
}

QPoint CVLCtrl::ClientPoint(QPointF logical) const
{
    const qreal ratio = DeviceRatio();
    return QPoint(int(std::floor(logical.x() * ratio)), int(std::floor(logical.y() * ratio)));
}

QSize CVLCtrl::ClientSize() const
{
    const qreal ratio = DeviceRatio();
    return QSize(int(std::floor(viewport()->width() * ratio)), int(std::floor(viewport()->height() * ratio)));
}

void CVLCtrl::UpdateClient(const QRegion& client)
{
    const qreal ratio = DeviceRatio();
    if (ratio == 1) {
        viewport()->update(client);
        return;
    }
    QRegion logical;
    for (const QRect& r : client)
        logical += Covering(r, 1 / ratio);
    viewport()->update(logical);
}

void CVLCtrl::SetImage(std::shared_ptr<CVLBitmap> image)
{
    // Only the pixels the new image changed are repainted, and the frame where it was and is,
    // unless the scroll position has to move.
    const QRect frameBefore = FrameOutline();
    const QPoint scrolled(scrollX_, scrollY_);
    image_ = std::move(image);
    imageView_ = BitmapView(image_);
    const QRegion changed = picture_.SetImage(imageView_);
    SetStatusText(kSizePane, HasImage() ? SizeText(ImageWidth(), ImageHeight()) : QString());
    RecalcScrollRange();
    if (QPoint(scrollX_, scrollY_) != scrolled) {
        RedrawAll();
        return;
    }
    const int z = zoom_.Value();
    QRegion client = OutlineRegion(frameBefore) + OutlineRegion(FrameOutline());
    for (const QRect& r : changed)
        client += QRect(z * (r.left() + kBorder - scrollX_), z * (r.top() + kBorder - scrollY_), z * r.width(),
                        z * r.height());
    UpdateClient(client);
}

void CVLCtrl::SetZoom(int zoom)
{
    zoom_.SetValue(zoom);
}

void CVLCtrl::SetBackground(int mode)
{
    mode_ = mode;
    if (background_)
        background_->SetMode(mode);
    RedrawAll();
}

void CVLCtrl::RecalcScrollRange()
{
    const QSize client = ClientSize();
    const int visibleWidth = client.width() / zoom_.Value();
    const int visibleHeight = client.height() / zoom_.Value();
    int contentWidth = 0;
    int contentHeight = 0;
    maxX_ = 0;
    maxY_ = 0;
    if (HasImage()) {
        contentWidth = ImageWidth() + 2 * kBorder;
        contentHeight = ImageHeight() + 2 * kBorder;
        // The scroll bar's own rule: the last position shows the last content pixel at the
        // client's far edge, one further than content minus visible.
        maxX_ = std::max(0, contentWidth - visibleWidth + 1);
        maxY_ = std::max(0, contentHeight - visibleHeight + 1);
    }
    bool clamped = false;
    if (scrollX_ > maxX_) {
        scrollX_ = maxX_;
        clamped = true;
    }
    if (scrollY_ > maxY_) {
        scrollY_ = maxY_;
        clamped = true;
    }
    const QScopedValueRollback<bool> syncing(syncingBars_, true);
    // The bars are always shown, so the scroll area has nothing to lay out when a range changes,
    // yet it would repaint the whole control, both bars included, on every new image size.
    const QSignalBlocker quietAcross(horizontalScrollBar());
    const QSignalBlocker quietDown(verticalScrollBar());
    horizontalScrollBar()->setRange(0, maxX_);
    horizontalScrollBar()->setPageStep(visibleWidth);
    horizontalScrollBar()->setValue(scrollX_);
    verticalScrollBar()->setRange(0, maxY_);
    verticalScrollBar()->setPageStep(visibleHeight);
    verticalScrollBar()->setValue(scrollY_);
    if (clamped)
        RedrawAll();
}

CVLHitResult CVLCtrl::HitTest(QPoint client) const
{
    CVLHitResult hit;
    if (!HasImage())
        return hit;
    const int w = ImageWidth();
    const int h = ImageHeight();
    hit.inside = true;
    hit.px = scrollX_ - kBorder + client.x() / zoom_.Value();
    hit.py = scrollY_ - kBorder + client.y() / zoom_.Value();
    if (hit.px < 0 || hit.px >= w || hit.py < 0 || hit.py >= h)
        hit.inside = false;
    hit.px = std::clamp(hit.px, 0, w - 1);
    hit.py = std::clamp(hit.py, 0, h - 1);
    hit.color = image_->GetPixel(hit.px, hit.py);
    // The grip is as wide on a scaled screen as on any other.
    hit.code = CEdgeDrag::EdgeAt(client, EdgeLines(), int(std::lround(CEdgeDrag::kGrip * DeviceRatio())));
    return hit;
}

QRect CVLCtrl::EdgeLines() const
{
    const int z = zoom_.Value();
    return QRect(QPoint(z * (kBorder - scrollX_), z * (kBorder - scrollY_)),
                 QPoint(z * (ImageWidth() - scrollX_ + kBorder), z * (ImageHeight() - scrollY_ + kBorder)));
}

void CVLCtrl::CancelMode()
{
    if (drag_.IsActive())
        EndDrag(QPoint(), false);
}

bool CVLCtrl::event(QEvent* event)
{
    switch (event->type()) {
        case QEvent::Wheel:
            // The wheel over the frame belongs to the control too.
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            CancelMode();
            break;
        default:
            break;
    }
    return QAbstractScrollArea::event(event);
}

bool CVLCtrl::viewportEvent(QEvent* event)
{
    switch (event->type()) {
        case QEvent::Leave:
            if (!drag_.IsActive() && hover_) {
                const QRect before = FrameOutline();
                hover_ = false;
                RefreshFrame(before);
            }
            hover_ = false;
            return true;
        case QEvent::UngrabMouse:
            CancelMode();
            break;
        default:
            break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool CVLCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    // Installed on the application only while dragging: Escape ends the drag wherever the focus is.
    if (drag_.IsActive() && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override keeps Escape from firing a shortcut; the key press then ends the drag.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            CancelMode();
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void CVLCtrl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        CancelMode();
    QAbstractScrollArea::changeEvent(event);
}

void CVLCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcScrollRange();
    RedrawAll();
}

void CVLCtrl::RedrawAll()
{
    viewport()->update();
}

void CVLCtrl::Compose(QPainter& painter, const QRect& view, QPoint origin)
{
    const CPreviewBackgroundMode& fallback = CPreviewBackground::ModeEntry(mode_);
    picture_.SetColours(background_ ? background_->BaseColor() : fallback.base,
                        background_ ? background_->CellColor() : fallback.cell);
    picture_.Draw(painter, view, origin, QPoint(scrollX_, scrollY_));
}

void CVLCtrl::paintEvent(QPaintEvent* event)
{
    const int z = zoom_.Value();
    QPainter painter(viewport());
    // Drawn in device pixels: at zoom 1 one image pixel covers one screen pixel.
    const qreal ratio = DeviceRatio();
    painter.scale(1 / ratio, 1 / ratio);
    for (const QRect& logicalDirty : event->region()) {
        const QRect dirty = Covering(logicalDirty, ratio);
        // The view pixels (image pixels from the client's top-left) that cover the dirty rectangle.
        const QRect view(QPoint(dirty.left() / z, dirty.top() / z), QPoint(dirty.right() / z, dirty.bottom() / z));
        if (z == 1) {
            Compose(painter, view, QPoint());
            continue;
        }
        // Composed at one image pixel per pixel, then enlarged into zoom x zoom blocks.
        if (scratch_.width() < view.width() || scratch_.height() < view.height()) {
            scratch_ = QImage(std::max({scratch_.width(), kInitialScratchWidth, view.width()}),
                              std::max({scratch_.height(), kInitialScratchHeight, view.height()}),
                              QImage::Format_ARGB32_Premultiplied);
        }
        QPainter scratchPainter(&scratch_);
        Compose(scratchPainter, view, view.topLeft());
        scratchPainter.end();
        painter.drawImage(QRect(view.topLeft() * z, view.size() * z), scratch_, QRect(QPoint(), view.size()));
    }

    DrawFrame(painter);
}

void CVLCtrl::DrawFrame(QPainter& painter)
{
    const QRect o = FrameOutline();
    if (o.isEmpty())
        return;
    if (frameDotsAcross_.style() != Qt::TexturePattern) {
        // Black dots on white gaps, visible over any image or background.
        const auto dots = [](bool across) {
            QImage tile(across ? 2 * kFrameDot : 1, across ? 1 : 2 * kFrameDot, QImage::Format_ARGB32_Premultiplied);
            tile.fill(Qt::white);
            for (int i = 0; i < kFrameDot; ++i)
                tile.setPixel(across ? i : 0, across ? 0 : i, 0xFF000000);
            return QBrush(tile);
        };
        frameDotsAcross_ = dots(true);
        frameDotsDown_ = dots(false);
    }
    // Dots counted from the frame's corner, not from where a repaint begins, so that partial
    // repaints and scrolled pixels agree with a full repaint.
    painter.setBrushOrigin(o.topLeft());
    painter.fillRect(QRect(o.left(), o.top(), o.width(), 1), frameDotsAcross_);
    painter.fillRect(QRect(o.left(), o.bottom(), o.width(), 1), frameDotsAcross_);
    painter.fillRect(QRect(o.left(), o.top(), 1, o.height()), frameDotsDown_);
    painter.fillRect(QRect(o.right(), o.top(), 1, o.height()), frameDotsDown_);
}

QRect CVLCtrl::FrameOutline() const
{
    if (!HasImage() || (!hover_ && !drag_.IsActive()))
        return {};
    int left = 0;
    int top = 0;
    int right = ImageWidth();
    int bottom = ImageHeight();
    if (drag_.IsActive()) {
        const CVLEdgeDeltas& deltas = drag_.Deltas();
        left = -deltas.left;
        top = -deltas.top;
        right += deltas.right;
        bottom += deltas.bottom;
    }
    const int z = zoom_.Value();
    const auto toX = [this, z](int e) { return z * (e - scrollX_ + kBorder); };
    const auto toY = [this, z](int e) { return z * (e - scrollY_ + kBorder); };
    // One pixel outside the image on every side: right and bottom are the first pixels past it.
    return QRect(QPoint(toX(left) - 1, toY(top) - 1), QPoint(toX(right), toY(bottom)));
}

void CVLCtrl::RefreshFrame(const QRect& before)
{
    const QRect after = FrameOutline();
    if (after != before)
        UpdateClient(OutlineRegion(before) + OutlineRegion(after));
}

void CVLCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint client = ClientPoint(event->position());
    const QRect before = FrameOutline();
    if (!drag_.IsActive()) {
        emit imageNeeded();
        const CVLHitResult hit = HitTest(client);
        if (hit.inside) {
            SetStatusText(kReadoutPane, QStringLiteral("(%1,%2) A=%3 RGB=(%4,%5,%6)")
                                            .arg(hit.px)
                                            .arg(hit.py)
                                            .arg(AlphaOf(hit.color))
                                            .arg(RedOf(hit.color))
                                            .arg(GreenOf(hit.color))
                                            .arg(BlueOf(hit.color)));
        } else {
            SetStatusText(kReadoutPane, QString());
        }
        viewport()->setCursor(kEdgeCursors[std::size_t(hit.code)]);
    } else {
        const CVLEdgeDeltas previous = drag_.Deltas();
        TrackEdgeDrag(client);
        if (drag_.Deltas() != previous)
            emit edgeDrag(false, drag_.Deltas());
    }
    hover_ = true;
    RefreshFrame(before);
}

void CVLCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || drag_.IsActive())
        return;
    const QPoint client = ClientPoint(event->position());
    emit imageNeeded();
    const CVLHitResult hit = HitTest(client);
    if (hit.code == kEdgeNone)
        return;
    const QRect before = FrameOutline();
    drag_.Begin(hit.code, client);
    // The press grabs the pointer until release; Escape is caught wherever the focus is.
    qApp->installEventFilter(this);
    RefreshFrame(before);
}

void CVLCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && drag_.IsActive())
        EndDrag(ClientPoint(event->position()), true);
}

void CVLCtrl::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click is not a press: it starts no drag.
}

void CVLCtrl::EndDrag(QPoint client, bool track)
{
    const QRect before = FrameOutline();
    if (track)
        TrackEdgeDrag(client);
    drag_.End();
    qApp->removeEventFilter(this);
    emit edgeDrag(true, drag_.Deltas());
    RefreshFrame(before);
}

void CVLCtrl::TrackEdgeDrag(QPoint client)
{
    const QSize image(ImageWidth(), ImageHeight());
    drag_.Track(client, zoom_.Value(), image);
    const QSize dragged = drag_.DraggedSize(image);
    SetStatusText(kSizePane, SizeText(dragged.width(), dragged.height()));
}

void CVLCtrl::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const int delta = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        ZoomByWheel(delta, ClientPoint(viewport()->mapFromGlobal(event->globalPosition())));
        return;
    }
    const int step = delta * kWheelStep / kWheelNotch;
    const int y = std::clamp(scrollY_ - step, 0, maxY_);
    if (y != scrollY_)
        ScrollTo(Qt::Vertical, y);
}

void CVLCtrl::StepZoom(int direction)
{
    if (direction != 0)
        ZoomByWheel(direction > 0 ? kWheelNotch : -kWheelNotch, viewport()->rect().center());
}

void CVLCtrl::ZoomByWheel(int delta, QPoint client)
{
    const std::optional<int> newZoom = zoom_.Stepped(delta);
    if (!newZoom)
        return;
    // The image pixel under the pointer stays under it.
    const int x = CPreviewZoom::AnchoredScroll(client.x(), scrollX_, zoom_.Value(), *newZoom);
    const int y = CPreviewZoom::AnchoredScroll(client.y(), scrollY_, zoom_.Value(), *newZoom);
    zoom_.SetValue(*newZoom);
    emit zoomChangedByWheel(*newZoom - 1);
    scrollX_ = std::clamp(x, 0, maxX_);
    scrollY_ = std::clamp(y, 0, maxY_);
    {
        const QScopedValueRollback<bool> syncing(syncingBars_, true);
        horizontalScrollBar()->setValue(scrollX_);
        verticalScrollBar()->setValue(scrollY_);
    }
    RedrawAll();
}

void CVLCtrl::scrollContentsBy(int, int)
{
    // Only the user moves the bars here; their values are image pixels, and the stored position
    // says how far the view has moved.
    if (syncingBars_)
        return;
    ScrollTo(Qt::Horizontal, horizontalScrollBar()->value());
    ScrollTo(Qt::Vertical, verticalScrollBar()->value());
}

void CVLCtrl::ScrollTo(Qt::Orientation orientation, int position)
{
    const bool horizontal = orientation == Qt::Horizontal;
    int& current = horizontal ? scrollX_ : scrollY_;
    if (position == current)
        return;
    const int shift = (current - position) * zoom_.Value();
    current = position;
    // Move what stays visible; only the uncovered strip is painted again. The widget scrolls by
    // whole device-independent pixels: a shift between them repaints everything.
    const qreal ratio = DeviceRatio();
    const int logicalShift = int(std::lround(shift / ratio));
    if (logicalShift * ratio == shift)
        viewport()->scroll(horizontal ? logicalShift : 0, horizontal ? 0 : logicalShift);
    else
        RedrawAll();
    const QScopedValueRollback<bool> syncing(syncingBars_, true);
    (horizontal ? horizontalScrollBar() : verticalScrollBar())->setValue(position);
}

}  // namespace vitrelle
