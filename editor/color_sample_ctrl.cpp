// SPDX-License-Identifier: MIT
#include "color_sample_ctrl.h"

#include "bitmap_view.h"
#include "colour_description.h"
#include "preview_background.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace vitrelle {
namespace {

// Draws a small swatch from values it only points to, a fill or a single colour, and describes the
// same value to screen readers. Render() builds the picture afresh for each paint, so a changed
// record shows at the next update(). When both a fill and a colour are set, the fill wins in the
// picture and in the description. The pointed-to record and background must stay alive while the
// swatch can be painted or described.
QColor ToQColor(ARGB c)
{
    return QColor::fromRgba(static_cast<QRgb>(c));
}

// Screen readers ask the swatch for its name when they need it, so the name always tells the
// colour shown at that moment.
class CSwatchAccessible : public QAccessibleWidget {
public:
    explicit CSwatchAccessible(CColorSampleCtrl* swatch) : QAccessibleWidget(swatch, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return static_cast<const CColorSampleCtrl*>(widget())->Description();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* SwatchFactory(const QString& className, QObject* object)
{
    // A null result tells Qt that this factory does not handle the object, so other factories can
    // be tried.
    if (className == QLatin1String(CColorSampleCtrl::staticMetaObject.className()) && object->isWidgetType()) {
        return new CSwatchAccessible(static_cast<CColorSampleCtrl*>(object));
    }
    return nullptr;
}

}  // namespace

CColorSampleCtrl::CColorSampleCtrl(QWidget* parent) : QWidget(parent)
{
    // The static initializer runs once, with the first swatch, so the factory is not installed
    // again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(SwatchFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void CColorSampleCtrl::SetCaption(const QString& caption)
{
    caption_ = caption;
}

QString CColorSampleCtrl::Description() const
{
    QString colour;
    if (fill_ != nullptr)
        colour = DescribeFill(*fill_);
    else if (color_ != nullptr)
        colour = DescribeColour(*color_);
    // With no colour to tell, the name is the caption alone, without a dangling colon.
    return colour.isEmpty() ? caption_ : QStringLiteral("%1: %2").arg(caption_, colour);
}

void CColorSampleCtrl::SetFill(CVLBrushInfo* fill)
{
    fill_ = fill;
    update();
}

void CColorSampleCtrl::SetColor(const ARGB* color, const bool32* transparencyAllowed)
{
    color_ = color;
    transparencyAllowed_ = transparencyAllowed;
    update();
}

void CColorSampleCtrl::SetBackground(const CPreviewBackground* background)
{
    background_ = background;
    update();
}

void CColorSampleCtrl::CenterSwatch()
{
    // geometry() is in the parent's coordinates, as setGeometry() expects. Left 10 and width 50
    // give a centre of (10 + 10 + 50) / 2 = 35 and a new left edge of 19.
    const QRect r = geometry();
    // The centre as the integer mean of the edges, right and bottom exclusive.
    const int left = (r.left() + r.left() + r.width()) / 2 - kSize / 2;
    const int top = (r.top() + r.top() + r.height()) / 2 - kSize / 2;
    setGeometry(left, top, kSize, kSize);
}

QImage CColorSampleCtrl::Render() const
{
    QImage source;
    bool checker = false;
    if (fill_ != nullptr) {
        source = BitmapView(fill_->MakeSwatch());
        if (source.isNull())
            return QImage();
        checker = fill_->alphaAllowed != 0;
    } else if (color_ != nullptr) {
        // A null flag pointer counts as translucency not allowed.
        const bool translucent = transparencyAllowed_ != nullptr && *transparencyAllowed_ != 0;
        source = QImage(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        // Without translucency the alpha is forced to opaque in the picture only: 0x40FF0000 is
        // drawn as 0xFFFF0000 and the record keeps its value.
        source.fill(ToQColor(translucent ? *color_ : (*color_ | 0xFF000000u)));
        checker = translucent;
    } else {
        return QImage();
    }
    if (!checker)
        return source;

    QImage board(kSize, kSize, QImage::Format_RGB32);
    board.fill(ToQColor(background_ ? background_->BaseColor() : 0xFF000000u));
    QPainter painter(&board);
    // Two 16-pixel cells, bottom left and top right, over the base colour make a 2 x 2
    // checkerboard. Without a background the board stays plain black.
    if (background_ != nullptr) {
        painter.fillRect(0, 16, 16, 16, background_->CellBrush());
        painter.fillRect(16, 0, 16, 16, background_->CellBrush());
    }
    painter.drawImage(0, 0, source);
    return board;
}

void CColorSampleCtrl::paintEvent(QPaintEvent*)
{
    const QImage picture = Render();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture, 0, 0, kSize, kSize);
}

void CColorSampleCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the swatch is no click, so the user can cancel by dragging off before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace vitrelle
