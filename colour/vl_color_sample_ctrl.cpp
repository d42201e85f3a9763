// SPDX-License-Identifier: MIT
#include "vl_color_sample_ctrl.h"

#include "brush_info.h"
#include "color_dialog_templates.h"
#include "colour_description.h"
#include "fill.h"

namespace vitrelle {

// Shows a caller's fill by making a brush from it at each paint, so a repaint is enough to show
// changed values. The checkerboard appears when the fill allows alpha, even if its present colours
// are opaque. Without a fill there is no content and the description is empty.
CVLColorSampleCtrl::CVLColorSampleCtrl(QWidget* parent) : CSampleCtrl(parent)
{
    setObjectName(QString::number(kIdSample));
}

void CVLColorSampleCtrl::SetFill(CVLBrushInfo* fill)
{
    // Setting the same pointer does not repaint; after changing the fill itself, the caller must
    // call update().
    if (fill == fill_) {
        return;
    }
    fill_ = fill;
    update();
}

bool CVLColorSampleCtrl::WantsChecker() const
{
    return fill_ != nullptr && fill_->alphaAllowed != 0;
}

void CVLColorSampleCtrl::PaintContent(CVLBitmap& target, QSize client, QSize offscreen)
{
    if (fill_ == nullptr) {
        return;
    }
    // The pattern spans the whole off-screen bitmap, as the fill would span a text block that size.
    const CVLBrush brush = fill_->CreateBrush(
        {static_cast<float>(offscreen.width()), static_cast<float>(offscreen.height())}, {0, 0}, 1.0f);
    FillRectangle(target, brush, {0, 0, static_cast<float>(client.width()), static_cast<float>(client.height())});
}

QString CVLColorSampleCtrl::ContentDescription() const
{
    return fill_ != nullptr ? DescribeFill(*fill_) : QString();
}

}  // namespace vitrelle
