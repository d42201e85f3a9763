// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace vitrelle {

// Converts dialog units to pixels with the base units of one font, as dialog templates need.
class CDialogUnits {
public:
    CDialogUnits() = default;
    CDialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

    // Base width: the rounded average advance of "A".."Z" "a".."z"; base height: the font's height.
    static CDialogUnits FromFont(const QFont& font);

    int BaseWidth() const { return baseWidth_; }
    int BaseHeight() const { return baseHeight_; }

    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    // Converts each edge of a rectangle given as (left, top, right, bottom) in dialog units.
    QRect MapDialogRect(int left, int top, int right, int bottom) const;
    // A template control's rectangle: position and size convert separately, as dialog creation does.
    QRect ControlRect(int x, int y, int width, int height) const;
    QSize MapDialogSize(int width, int height) const;

    // a × b / c rounded half away from zero.
    static int MulDiv(int a, int b, int c);

private:
    int baseWidth_ = 1;
    int baseHeight_ = 1;
};

}  // namespace vitrelle
