// SPDX-License-Identifier: MIT
#pragma once

#include "picker_ctrl.h"

#include <QBrush>

namespace vitrelle {

// The lightness strip of the colour dialogs: lightness 240 … 0 down for the current hue and
// saturation, with a marker line in a 10-pixel area on its right.
class CLightnessPickerCtrl : public CPickerCtrl {
    Q_OBJECT

public:
    static constexpr int kStripHeight = 241;
    static constexpr int kMarkerAreaWidth = 10;

    explicit CLightnessPickerCtrl(QWidget* parent = nullptr);

    int Lightness() const { return lightness; }
    QString Description() const override;
    // Clamps to 0 … 240, repaints later and sends no notification.
    void SetLightness(int value);

    // The width of the coloured strip; the marker area takes the rest.
    int StripWidth() const { return width() - kMarkerAreaWidth; }
    // How many times the column of colours was computed: only a new hue or saturation costs one.
    int ColumnBuilds() const { return columnBuilds; }

    QSize sizeHint() const override { return {30, kStripHeight}; }

signals:
    // Sent while the user picks, once per changed value, after the control holds the new value.
    void pickerChanged(int lightness);

protected:
    void paintEvent(QPaintEvent* event) override;
    void PickAt(QPoint point) override;

private:
    void EnsureColumn();

    int lightness = 120;
    bool columnValid = false;
    int columnHue = 0;
    int columnSaturation = 0;
    int columnBuilds = 0;
    QBrush columnBrush;
};

}  // namespace vitrelle
