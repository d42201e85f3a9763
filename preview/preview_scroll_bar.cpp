// SPDX-License-Identifier: MIT
#include "preview_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace vitrelle {

CPreviewScrollBar::CPreviewScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

CPreviewScrollBar::CLook CPreviewScrollBar::Look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    CLook look;
    look.handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.atStart = option.sliderValue <= option.minimum;
    look.atEnd = option.sliderValue >= option.maximum;
    look.empty = option.minimum == option.maximum;
    return look;
}

void CPreviewScrollBar::sliderChange(SliderChange change)
{
    // The look last painted is still right (or a repaint is already on its way and paints the
    // bar as it is by then).
    if (change != SliderOrientationChange && painted_ && *painted_ == Look())
        return;
    QScrollBar::sliderChange(change);
}

void CPreviewScrollBar::paintEvent(QPaintEvent* event)
{
    painted_ = Look();
    QScrollBar::paintEvent(event);
}

}  // namespace vitrelle
