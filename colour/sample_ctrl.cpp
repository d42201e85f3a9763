// SPDX-License-Identifier: MIT
#include "sample_ctrl.h"

#include "bitmap_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

namespace vitrelle {

namespace {

// Paints a sample in layers on an off-screen bitmap and then copies the result to the widget. The
// layers are the opaque window colour, the checkerboard if there is one and the subclass wants it,
// and the subclass's content. The bitmap is kept between paints, so it may be larger than the
// widget. An accessibility factory gives screen readers the sample's description as its name.
constexpr int kCell = CSampleCtrl::kCheckerTileSize / 2;

CVLRectF WholeRect(QSize size)
{
    return {0, 0, static_cast<float>(size.width()), static_cast<float>(size.height())};
}

class CSampleAccessible : public QAccessibleWidget {
public:
    explicit CSampleAccessible(CSampleCtrl* sample) : QAccessibleWidget(sample, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return static_cast<const CSampleCtrl*>(widget())->Description();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* SampleFactory(const QString&, QObject* object)
{
    if (auto* sample = qobject_cast<CSampleCtrl*>(object)) {
        return new CSampleAccessible(sample);
    }
    return nullptr;
}

}  // namespace

CSampleCtrl::CSampleCtrl(QWidget* parent) : QWidget(parent)
{
    // Installed once per process, however many samples are created.
    static const bool installed = [] {
        QAccessible::installFactory(SampleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    // Every pixel is painted from the off-screen bitmap.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSampleCtrl::~CSampleCtrl() = default;

std::shared_ptr<CVLBitmap> CSampleCtrl::MakeCheckerTile(ARGB first, ARGB second)
{
    auto tile = CVLBitmap::Create(kCheckerTileSize, kCheckerTileSize);
    // The first colour fills the whole tile, then the second covers the cells at (16, 0) and (0,
    // 16), which leaves the first in the top-left and bottom-right.
    FillRectangle(*tile, CVLBrush::Solid(first), {0, 0, kCheckerTileSize, kCheckerTileSize});
    const CVLBrush cells = CVLBrush::Solid(second);
    FillRectangle(*tile, cells, {kCell, 0, kCell, kCell});
    FillRectangle(*tile, cells, {0, kCell, kCell, kCell});
    return tile;
}

void CSampleCtrl::MakeCheckerBrush(ARGB first, ARGB second)
{
    checker_ = CVLBrush::Texture(MakeCheckerTile(first, second));
    update();
}

QString CSampleCtrl::Description() const
{
    return QCoreApplication::translate("ColourDescription", "見本: %1").arg(ContentDescription());
}

QSize CSampleCtrl::OffscreenSize() const
{
    return offscreen_ ? QSize(offscreen_->Width(), offscreen_->Height()) : QSize();
}

void CSampleCtrl::paintEvent(QPaintEvent*)
{
    const QSize client = size();
    if (client.isEmpty()) {
        return;
    }
    // A new bitmap is made only when the widget is wider or higher than the present one, so
    // ordinary repaints reuse it.
    if (!offscreen_ || offscreen_->Width() < client.width() || offscreen_->Height() < client.height()) {
        offscreen_ = CVLBitmap::Create(client.width(), client.height());
    }
    // Without a usable bitmap this paint is skipped; the sample stays unpainted rather than
    // drawing into nothing.
    if (!offscreen_->IsValid()) {
        return;
    }
    // The bitmap keeps earlier pictures; an opaque ground keeps them from showing through.
    FillRectangle(*offscreen_, CVLBrush::Solid(palette().color(QPalette::Window).rgba()), WholeRect(client));
    // Drawn before the content, so that translucent parts of the content let the board show.
    if (checker_ && WantsChecker()) {
        FillRectangle(*offscreen_, *checker_, WholeRect(client));
    }
    PaintContent(*offscreen_, client, OffscreenSize());
    const QImage pixels = BitmapView(offscreen_);
    QPainter painter(this);
    // The source rectangle cuts out the client area, as the bitmap may extend beyond it.
    painter.drawImage(QPoint(0, 0), pixels, QRect(QPoint(0, 0), client));
}

}  // namespace vitrelle
