// SPDX-License-Identifier: MIT
#include "screen_geometry.h"

#include <limits>

namespace vitrelle {

// Picks the screen rectangle closest to a point, adding the horizontal and vertical gaps rather
// than taking the straight line. NearestScreen measures each rectangle with DistanceTo and keeps
// the smallest result.
long long DistanceTo(const QRect& area, const QPoint& point)
{
    const long long dx = point.x() < area.left()    ? area.left() - point.x()
                         : point.x() > area.right() ? point.x() - area.right()
                                                    : 0;
    const long long dy = point.y() < area.top()      ? area.top() - point.y()
                         : point.y() > area.bottom() ? point.y() - area.bottom()
                                                     : 0;
    return dx + dy;
}

// The result refers to an element of `screens`, so it must not be used after that list is changed
// or destroyed.
const QRect& NearestScreen(const QList<QRect>& screens, const QPoint& point)
{
    const QRect* nearest = &screens.front();
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& screen : screens) {
        const long long distance = DistanceTo(screen, point);
        // Strictly less, so a later screen at equal distance does not replace an earlier one.
        if (distance < best) {
            best = distance;
            nearest = &screen;
        }
    }
    return *nearest;
}

}  // namespace vitrelle
