// SPDX-License-Identifier: MIT
#include "keep_on_screen.h"

#include "screen_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vitrelle {

QRect KeepTitleBarOnMonitor(const QRect& normal, int titleBarHeight, const QList<QRect>& screens)
{
    QRect result = normal;
    if (screens.isEmpty() || normal.isEmpty()) {
        return result;
    }
    // The saved rectangle is the client area; the tests below need the title bar included.
    const QRect outer = normal.adjusted(0, -titleBarHeight, 0, 0);
    const bool onSomeScreen =
        std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.intersects(outer); });
    if (!onSomeScreen) {
        const QRect& screen = NearestScreen(screens, outer.topLeft());
        // As much of the window as fits, its top-left corner first.
        const int left = std::max(screen.left(), std::min(outer.left(), screen.right() + 1 - outer.width()));
        const int top = std::max(screen.top(), std::min(outer.top(), screen.bottom() + 1 - outer.height()));
        result.moveTopLeft(QPoint(left, top + titleBarHeight));
        return result;
    }
    const QRect& screen = NearestScreen(screens, outer.topLeft());
    // With a 30-pixel bar and a screen top of 0, an outer top of -15 stays, while -16 moves the
    // client area to 30.
    if (outer.top() < screen.top() - titleBarHeight / 2) {
        result.moveTop(screen.top() + titleBarHeight);
    }
    return result;
}

}  // namespace vitrelle
