// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>

namespace vitrelle {

// Where a window whose client area was saved as `normal` may reappear so that the user can reach
// it: on no screen at all, it is moved onto the nearest one; with more than half of its title bar
// (titleBarHeight pixels above the client area) above its screen's top, it is moved down so that
// the title bar starts at that top. `screens` are the available areas of the screens.
QRect KeepTitleBarOnMonitor(const QRect& normal, int titleBarHeight, const QList<QRect>& screens);

}  // namespace vitrelle
