// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vitrelle {

// Which edge or corner of the shown image a point is near, in the order the drag code uses.
enum CVLEdgeCode : int {
    kEdgeNone = 0,
    kEdgeLeft = 1,
    kEdgeTopLeft = 2,
    kEdgeTop = 3,
    kEdgeTopRight = 4,
    kEdgeRight = 5,
    kEdgeBottomRight = 6,
    kEdgeBottom = 7,
    kEdgeBottomLeft = 8,
};

// How far each edge has been dragged, in image pixels; positive means outward (that margin grows).
struct CVLEdgeDeltas {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CVLEdgeDeltas&) const = default;
};

// A drag of the preview image's edges: which edge or corner is held, where the press was, and
// how far each edge has moved, in image pixels.
class CEdgeDrag {
public:
    // A pointer this many pixels from an edge line (both bounds included) grabs that edge.
    static constexpr int kGrip = 3;

    // The edge or corner whose lines pass within `grip` pixels of `client` (all in client
    // pixels); `lines` holds the image's left, top, right and bottom edge lines.
    static int EdgeAt(QPoint client, const QRect& lines, int grip = kGrip);

    // kEdgeNone when no drag is in progress.
    int Code() const { return code_; }
    bool IsActive() const { return code_ != kEdgeNone; }
    const CVLEdgeDeltas& Deltas() const { return deltas_; }

    // Holds the edge or corner `code`, pressed at `start`, with no edge moved yet.
    void Begin(int code, QPoint start);
    // Moves the held edges by the pointer's distance from the press, rounded to image pixels at
    // `zoom`; each edge stops one pixel short of the opposite edge of an `image`-sized picture.
    void Track(QPoint client, int zoom, QSize image);
    // Lets go; the deltas stay as the drag left them.
    void End() { code_ = kEdgeNone; }
    // The size of an `image`-sized picture with its edges where the drag has put them.
    QSize DraggedSize(QSize image) const;

private:
    int code_ = kEdgeNone;
    QPoint start_;
    CVLEdgeDeltas deltas_;
};

}  // namespace vitrelle
