// SPDX-License-Identifier: MIT
#include "lightness_picker_ctrl.h"
#include "color_dialog_templates.h"
#include "colour_model.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace vitrelle {

// Draws a vertical strip of lightness values and lets the user pick one with the mouse. Row y
// stands for lightness 240 - y in the painting and the picking alike, so the two formulas must
// change together. The base class holds hue and saturation and only schedules a repaint when they
// change; the paint code then notices the difference and rebuilds its cached column of colours.
CLightnessPickerCtrl::CLightnessPickerCtrl(QWidget* parent) : CPickerCtrl(0, 240, parent)
{
    setObjectName(QString::number(kIdLightnessStrip));
}

void CLightnessPickerCtrl::SetLightness(int value)
{
    value = std::clamp(value, 0, kLightnessLimit);
    if (value == lightness)
        return;
    lightness = value;
    update();
}

void CLightnessPickerCtrl::EnsureColumn()
{
    // The flag forces the first build, since the cached hue and saturation start at 0 and could
    // match real values.
    if (columnValid && columnHue == hue && columnSaturation == saturation)
        return;
    columnHue = hue;
    columnSaturation = saturation;
    QImage column(1, kStripHeight, QImage::Format_RGB32);
    for (int i = 0; i < kStripHeight; ++i) {
        const CRgbColor c = HlsToRgb(hue, 240 - i, saturation);
        column.setPixel(0, i, qRgb(c.r, c.g, c.b));
    }
    // One column tiled across the strip: a wider strip costs no more conversions.
    columnBrush = QBrush(column);
    columnValid = true;
    ++columnBuilds;
}

void CLightnessPickerCtrl::paintEvent(QPaintEvent*)
{
    const int stripWidth = StripWidth();
    if (stripWidth <= 0)
        return;
    EnsureColumn();
    QPainter painter(this);
    painter.fillRect(0, 0, stripWidth, kStripHeight, columnBrush);
    painter.fillRect(stripWidth, 0, kMarkerAreaWidth, kStripHeight, palette().color(QPalette::Button));
    painter.fillRect(stripWidth, 240 - lightness, kMarkerAreaWidth, 1, Qt::black);
}

void CLightnessPickerCtrl::PickAt(QPoint point)
{
    // Dragging past the ends sticks there: y = -5 gives 245 and becomes 240.
    const int value = std::clamp(240 - point.y(), 0, kLightnessLimit);
    if (value == lightness)
        return;
    lightness = value;
    // Painted at once, so the marker has moved before any receiver of the signal runs.
    repaint();
    emit pickerChanged(lightness);
}

QString CLightnessPickerCtrl::Description() const
{
    return QCoreApplication::translate("CColorDialog", "明度 %1").arg(lightness);
}

}  // namespace vitrelle
