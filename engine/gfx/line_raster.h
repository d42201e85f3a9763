// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/handles.h"

#include <cstddef>
#include <cstdint>

// One line of text rasterised on its own: its coverage exactly as drawing it onto the canvas
// lays it there, for the outline copies that are whole-pixel shifts of it.
namespace vitrelle::gfx {

// A rectangle of device pixels.
struct CDeviceBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

// The device pixels the ink rectangle `ink` (Pango units, in the layout's frame) covers when the
// layout is placed by `placed` (user to device), `margin` pixels more on every side. False when
// the corners are not finite or lie more than ten million pixels apart.
bool InkBox(const PangoRectangle& ink, const cairo_matrix_t& placed, int margin, CDeviceBox& box);

// The coverage of `layout` placed by `placed` over the device pixels of `box`: one byte a pixel
// (A8), or with subpixel antialiasing one per channel (ARGB32, coverage in every channel).
// `shape` draws colour glyphs by their alpha alone (`ink` bounds the mask). Null when the
// surfaces cannot be made.
SurfacePtr RasteriseLine(PangoLayout* layout, const PangoRectangle& ink, const cairo_matrix_t& placed,
                         const CDeviceBox& box, bool subpixel, bool shape);

}  // namespace vitrelle::gfx
