// SPDX-License-Identifier: MIT
#pragma once

#include "sample_ctrl.h"

namespace vitrelle {

// The colour sample of the plain colour dialog: one ARGB colour with its alpha, over the
// checkerboard whenever that colour is not opaque.
class CXColorSampleCtrl : public CSampleCtrl {
    Q_OBJECT

public:
    explicit CXColorSampleCtrl(QWidget* parent = nullptr);

    void SetColor(ARGB color);
    ARGB Color() const { return color_; }

protected:
    bool WantsChecker() const override;
    void PaintContent(CVLBitmap& target, QSize client, QSize offscreen) override;
    QString ContentDescription() const override;

private:
    ARGB color_ = 0xFFFFFFFF;
};

}  // namespace vitrelle
