// SPDX-License-Identifier: MIT
#pragma once

#include "sample_ctrl.h"

namespace vitrelle {

class CVLBrushInfo;

// The fill sample of the brush colour dialog: the fill as rendering makes it, stretched over the
// sample, over the checkerboard when the fill may be translucent.
class CVLColorSampleCtrl : public CSampleCtrl {
    Q_OBJECT

public:
    explicit CVLColorSampleCtrl(QWidget* parent = nullptr);

    // The fill shown is the caller's and must outlive the control; null shows nothing.
    void SetFill(CVLBrushInfo* fill);
    CVLBrushInfo* Fill() const { return fill_; }

protected:
    bool WantsChecker() const override;
    void PaintContent(CVLBitmap& target, QSize client, QSize offscreen) override;
    QString ContentDescription() const override;

private:
    CVLBrushInfo* fill_ = nullptr;
};

}  // namespace vitrelle
