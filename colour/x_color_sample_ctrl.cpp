// SPDX-License-Identifier: MIT
#include "x_color_sample_ctrl.h"

#include "color_dialog_templates.h"
#include "colour_description.h"
#include "fill.h"

namespace vitrelle {

// Holds one ARGB value and paints it as a solid rectangle over the whole client area. Setting a
// different value schedules a repaint, and the alpha byte decides whether a checkerboard is wanted
// behind it.
CXColorSampleCtrl::CXColorSampleCtrl(QWidget* parent) : CSampleCtrl(parent)
{
    setObjectName(QString::number(kIdSample));
}

void CXColorSampleCtrl::SetColor(ARGB color)
{
    if (color == color_) {
        return;
    }
    color_ = color;
    update();
}

bool CXColorSampleCtrl::WantsChecker() const
{
    // 0x80FFFFFF wants the board, 0xFFFFFFFF does not.
    return AlphaOf(color_) != 0xFF;
}

void CXColorSampleCtrl::PaintContent(CVLBitmap& target, QSize client, QSize)
{
    FillRectangle(target, CVLBrush::Solid(color_),
                  {0, 0, static_cast<float>(client.width()), static_cast<float>(client.height())});
}

QString CXColorSampleCtrl::ContentDescription() const
{
    return DescribeColour(color_);
}

}  // namespace vitrelle
