// SPDX-License-Identifier: MIT
#include "preview_zoom.h"

#include <algorithm>

namespace vitrelle {

// Keeps a bounded zoom: Stepped only proposes a value, SetValue stores and then announces it.
void CPreviewZoom::SetValue(int value)
{
    const int clamped = std::clamp(value, kMin, kMax);
    if (clamped == value_)
        return;
    value_ = clamped;
    emit changed(value_);
}

std::optional<int> CPreviewZoom::Stepped(int wheelDelta) const
{
    const int next = wheelDelta > 0 ? value_ + 1 : value_ - 1;
    if (wheelDelta == 0 || next < kMin || next > kMax)
        return std::nullopt;
    return next;
}

int CPreviewZoom::AnchoredScroll(int pointer, int scroll, int from, int to)
{
    // Unclamped, so it can be negative. Pointer 100, scroll 10, zoom 2 to 4: 50 - 25 + 10 = 35;
    // content pixel 60 stays put.
    return pointer / from - pointer / to + scroll;
}

}  // namespace vitrelle
