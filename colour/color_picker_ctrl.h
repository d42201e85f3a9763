// SPDX-License-Identifier: MIT
#pragma once

#include "picker_ctrl.h"

#include <QImage>

namespace vitrelle {

// The hue/saturation area of the colour dialogs: hue 0 … 239 across, saturation 240 … 0 down,
// all at lightness 120, with a cross-hair marker on the current value.
class CColorPickerCtrl : public CPickerCtrl {
    Q_OBJECT

public:
    static constexpr int kAreaWidth = 240;
    static constexpr int kAreaHeight = 241;

    explicit CColorPickerCtrl(QWidget* parent = nullptr);

    // The area's pixels: built once per process, shared by every area and never copied.
    static const QImage& AreaImage();

    QSize sizeHint() const override { return {kAreaWidth, kAreaHeight}; }

signals:
    // Sent while the user picks, once per changed value, after the control holds the new value.
    void pickerChanged(int hue, int saturation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void PickAt(QPoint point) override;

private:
};

}  // namespace vitrelle
