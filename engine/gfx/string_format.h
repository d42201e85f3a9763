// SPDX-License-Identifier: MIT
#pragma once

namespace vitrelle {

// How a string is laid out in its layout rectangle: alignment along the line and flag bits.
struct CVLStringFormat {
    enum Alignment : int { Near = 0, Center = 1, Far = 2 };
    enum Flags : int {
        DirectionRightToLeft = 0x0001,
        DirectionVertical = 0x0002,
        MeasureTrailingSpaces = 0x0800,
        NoWrap = 0x1000,
        NoClip = 0x4000,
    };

    int alignment = Near;
    int flags = 0;
    int letterSpacing = 0;  // thousandths of an em between characters
    bool markup = false;    // the text is Pango markup with <tcy> and <ruby>
    int tcyDigits = 0;      // vertical writing: runs of up to this many digits set across a cell

    bool IsVertical() const { return (flags & DirectionVertical) != 0; }
    bool operator==(const CVLStringFormat&) const = default;
};

}  // namespace vitrelle
