// SPDX-License-Identifier: MIT
#include "dialog_units.h"

#include <QFontMetrics>
#include <QString>

#include <cstdint>

namespace vitrelle {

// Scales dialog units to pixels by the size of one font. The two base values are measured once; x
// then goes by quarters of the base width and y by eighths of the base height. Both axes share
// MulDiv, so positions and sizes round alike.
CDialogUnits CDialogUnits::FromFont(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int alphabetWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Twice the average over 52 letters, plus one, halved: the average rounded to the nearest pixel.
    const int baseWidth = (alphabetWidth / 26 + 1) / 2;
    return CDialogUnits(baseWidth > 0 ? baseWidth : 1, metrics.height() > 0 ? metrics.height() : 1);
}

int CDialogUnits::MulDiv(int a, int b, int c)
{
    if (c == 0) {
        return -1;
    }
    std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t divisor = c;
    if (divisor < 0) {
        divisor = -divisor;
        product = -product;
    }
    // Half the divisor is added to the magnitude: 5 * 7 / 4 becomes (35 + 2) / 4 = 9, and -5 gives
    // -9.
    const std::int64_t half = divisor / 2;
    const std::int64_t result = product >= 0 ? (product + half) / divisor : -((-product + half) / divisor);
    return static_cast<int>(result);
}

int CDialogUnits::ToPixelsX(int units) const
{
    return MulDiv(units, baseWidth_, 4);
}

int CDialogUnits::ToPixelsY(int units) const
{
    return MulDiv(units, baseHeight_, 8);
}

QRect CDialogUnits::MapDialogRect(int left, int top, int right, int bottom) const
{
    // Sizes come from converted edges, so rectangles sharing an edge still meet. With base width
    // 7, units 1 to 3 become pixels 2 to 5, 3 wide, while ControlRect makes 2 units 4 wide.
    const int l = ToPixelsX(left);
    const int t = ToPixelsY(top);
    return QRect(l, t, ToPixelsX(right) - l, ToPixelsY(bottom) - t);
}

QRect CDialogUnits::ControlRect(int x, int y, int width, int height) const
{
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

QSize CDialogUnits::MapDialogSize(int width, int height) const
{
    return QSize(ToPixelsX(width), ToPixelsY(height));
}

}  // namespace vitrelle
