// SPDX-License-Identifier: MIT
#include "colour_description.h"

#include "brush_info.h"

#include <QCoreApplication>

namespace vitrelle {

// Turns a colour or a whole fill into a short text, a gradient being described through its two
// colours.
QString DescribeColour(std::uint32_t colour)
{
    // The mask drops alpha, and zeros pad to six digits: 0x800000FF gives "#0000FF".
    QString text = QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
    const unsigned alpha = colour >> 24;
    if (alpha != 0xFFu) {
        // Adding 127 rounds to the nearest percent: alpha 128 gives 12927 / 255 = 50.
        text += QCoreApplication::translate("ColourDescription", " (不透明度 %1%)").arg((alpha * 100 + 127) / 255);
    }
    return text;
}

QString DescribeFill(const CVLBrushInfo& fill)
{
    switch (fill.fillType) {
        case CVLBrushInfo::kGradient:
            return QCoreApplication::translate("ColourDescription", "%1から%2へのグラデーション")
                .arg(DescribeColour(fill.gradientColor1), DescribeColour(fill.gradientColor2));
        case CVLBrushInfo::kTexture:
            return QCoreApplication::translate("ColourDescription", "テクスチャ");
        default:
            return DescribeColour(fill.color);
    }
}

}  // namespace vitrelle
