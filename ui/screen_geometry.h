// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace vitrelle {

// How far a point lies outside a rectangle, counted along both axes (0 inside).
long long DistanceTo(const QRect& area, const QPoint& point);
// The screen rectangle nearest to a point (the first of equals); `screens` must not be empty.
const QRect& NearestScreen(const QList<QRect>& screens, const QPoint& point);

}  // namespace vitrelle
