// SPDX-License-Identifier: MIT
#include "edge_drag.h"

#include <algorithm>

namespace vitrelle {

namespace {

// Finds which edge or corner of the image a pointer grabs and turns its movement into per-edge
// deltas in image pixels. Begin fixes the press point and clears the deltas, Track recomputes the
// held edges from that point, and DraggedSize adds the result to the image size.
bool Near(int coordinate, int line, int grip)
{
    return coordinate >= line - grip && coordinate <= line + grip;
}

}  // namespace

int CEdgeDrag::EdgeAt(QPoint client, const QRect& lines, int grip)
{
    const bool nearLeft = Near(client.x(), lines.left(), grip);
    const bool nearRight = Near(client.x(), lines.right(), grip);
    const bool nearTop = Near(client.y(), lines.top(), grip);
    const bool nearBottom = Near(client.y(), lines.bottom(), grip);
    if (nearRight)
        return nearBottom ? kEdgeBottomRight : nearTop ? kEdgeTopRight : kEdgeRight;
    if (nearLeft)
        return nearBottom ? kEdgeBottomLeft : nearTop ? kEdgeTopLeft : kEdgeLeft;
    if (nearBottom)
        return kEdgeBottom;
    if (nearTop)
        return kEdgeTop;
    return kEdgeNone;
}

void CEdgeDrag::Begin(int code, QPoint start)
{
    code_ = code;
    start_ = start;
    deltas_ = {};
}

void CEdgeDrag::Track(QPoint client, int zoom, QSize image)
{
    const int z = zoom;
    // Measured from the press, not from the last call, so rounding does not build up. The zoom is
    // a divisor below and must not be 0. Left and top negate the distance to make outward
    // positive: at zoom 2, dx = -6 gives left (2 + 12) / 4 = 3.
    const int dx = client.x() - start_.x();
    const int dy = client.y() - start_.y();
    const int w = image.width();
    const int h = image.height();
    const int code = code_;
    // Rounded to the nearest image pixel; C++ division truncates toward zero as intended.
    if (code == kEdgeLeft || code == kEdgeTopLeft || code == kEdgeBottomLeft)
        deltas_.left = (z - 2 * dx) / (2 * z);
    if (code == kEdgeTopLeft || code == kEdgeTop || code == kEdgeTopRight)
        deltas_.top = (z - 2 * dy) / (2 * z);
    if (code == kEdgeTopRight || code == kEdgeRight || code == kEdgeBottomRight)
        deltas_.right = (z + 2 * dx) / (2 * z);
    if (code == kEdgeBottomRight || code == kEdgeBottom || code == kEdgeBottomLeft)
        deltas_.bottom = (z + 2 * dy) / (2 * z);
    // Each edge stops one pixel short of the opposite one.
    deltas_.left = std::max(deltas_.left, std::min(0, 1 - w));
    // A width of 10 limits the delta to -9, leaving one pixel. For an empty image the inner
    // minimum keeps the limit at 0 instead of 1.
    deltas_.right = std::max(deltas_.right, std::min(0, 1 - w));
    deltas_.top = std::max(deltas_.top, std::min(0, 1 - h));
    deltas_.bottom = std::max(deltas_.bottom, std::min(0, 1 - h));
}

QSize CEdgeDrag::DraggedSize(QSize image) const
{
    return QSize(image.width() + deltas_.left + deltas_.right, image.height() + deltas_.top + deltas_.bottom);
}

}  // namespace vitrelle
