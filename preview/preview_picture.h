// SPDX-License-Identifier: MIT
#pragma once

#include "colour_value.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>

class QPainter;

namespace vitrelle {

// What the preview shows at one image pixel per view pixel: the image over its checkerboard,
// and the bare checkerboard around it, both as opaque pictures that a repaint only copies.
// The image is blended over its cells once, the first time a part of it is shown, and again
// only when the image or a board colour changes; a scroll or a repaint of pixels already shown
// copies them. Cells are kCell content pixels square; the image lies at content offset kBorder.
// An image larger than kMaxBlendedPixels is drawn over the board at every repaint instead, so
// that the preview never holds a second copy of a huge image.
class CPreviewPicture {
public:
    static constexpr int kCell = 16;
    static constexpr int kTile = 2 * kCell;
    static constexpr int kBorder = 8;
    static constexpr std::int64_t kMaxBlendedPixels = std::int64_t(1) << 22;

    // The image shown from now on (premultiplied ARGB32 or RGB32; null: none). Nothing is
    // blended until a part of it is drawn. Returns the image pixels (in image coordinates, the
    // old and new image sharing their top left) that may look different now: where either image
    // lies, less the pixels both have alike. Pixels alike keep their blended look, so that a
    // keystroke, which changes a line or two, blends and repaints those alone.
    QRegion SetImage(const QImage& image);
    // The board's two opaque colours: the cell colour where the cell row and column add up to
    // an even number, the base colour elsewhere.
    void SetColours(ARGB base, ARGB cell);

    // Draws view pixels `view` (view pixel v shows content pixel v + scroll) with the painter's
    // origin at view pixel `origin`.
    void Draw(QPainter& painter, const QRect& view, QPoint origin, QPoint scroll);

    // Image pixels blended over the board since this picture was made: a repaint of pixels
    // already shown adds none.
    std::uint64_t BlendedPixels() const { return blendedPixels_; }

private:
    // Makes sure the board holds at least `size` pixels plus a tile each way.
    void EnsureBoard(QSize size);
    void Blend(const QRect& imageRect);
    // The smallest rectangle holding every pixel of `area` in which the two images differ.
    static QRect Differing(const QImage& a, const QImage& b, const QRect& area);
    bool Keeps() const { return !composed_.isNull(); }

    QImage image_;
    QImage composed_;  // the image over its cells, RGB32, at its top left; null when not kept
    QRegion composedValid_;
    QImage board_;  // RGB32; pixel (0, 0) is the corner of a tile
    ARGB base_ = 0xFF000000;
    ARGB cell_ = 0xFF000000;
    std::uint64_t blendedPixels_ = 0;
};

}  // namespace vitrelle
