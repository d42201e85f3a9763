// SPDX-License-Identifier: MIT
#include "color_picker_ctrl.h"
#include "color_dialog_templates.h"
#include "colour_model.h"

#include <QPainter>

#include <algorithm>

namespace vitrelle {
namespace {

QImage BuildAreaImage()
{
    QImage image(CColorPickerCtrl::kAreaWidth, CColorPickerCtrl::kAreaHeight, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const CRgbColor c = HlsToRgb(x, 120, 240 - y);
            row[x] = qRgb(c.r, c.g, c.b);
        }
    }
    return image;
}

}  // namespace

CColorPickerCtrl::CColorPickerCtrl(QWidget* parent) : CPickerCtrl(100, 100, parent)
{
    setObjectName(QString::number(kIdHueSaturationArea));
    AreaImage();
}

const QImage& CColorPickerCtrl::AreaImage()
{
    static const QImage image = BuildAreaImage();
    return image;
}

void CColorPickerCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, AreaImage());
    // Four arms around a clear centre, so that the picked colour itself stays visible.
    const int x = hue;
    const int y = 240 - saturation;
    painter.fillRect(x - 9, y, 6, 1, Qt::black);
    painter.fillRect(x + 3, y, 6, 1, Qt::black);
    painter.fillRect(x, y - 9, 1, 6, Qt::black);
    painter.fillRect(x, y + 3, 1, 6, Qt::black);
}

void CColorPickerCtrl::PickAt(QPoint point)
{
    const int newHue = std::clamp(point.x(), 0, kHueLimit);
    const int newSaturation = std::clamp(240 - point.y(), 0, kSaturationLimit);
    if (newHue == hue && newSaturation == saturation)
        return;
    hue = newHue;
    saturation = newSaturation;
    // The marker follows the mouse before the dialog spends time on the new colour.
    repaint();
    emit pickerChanged(hue, saturation);
}

}  // namespace vitrelle
