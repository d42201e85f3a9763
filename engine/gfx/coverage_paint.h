// SPDX-License-Identifier: MIT
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>

// One colour painted through a coverage raster onto a cairo drawing, pixel by pixel where the
// drawing allows, skipping what the coverage leaves out.
namespace vitrelle::gfx {

// Paints the source of `cr` (a solid colour) with the OVER operator through the `width` x
// `height` coverage `coverage` (rows `stride` bytes apart) placed with its top-left at device
// pixel (x, y): the picture of cairo_mask_surface with an identity matrix. Where the drawing is
// a plain 32-bit image without clip, group offset or another operator, the pixels are worked
// out here with the compositor's own rounding (byte for byte the same), leaving pixels of zero
// coverage untouched and filling runs of full coverage with an opaque colour at once; anything
// else goes through cairo_mask_surface.
void PaintThroughCoverage(cairo_t* cr, const std::uint8_t* coverage, std::ptrdiff_t stride, int width, int height,
                          int x, int y);

// How many PaintThroughCoverage calls so far, in the whole process, worked out the pixels here.
std::uint64_t DirectCoveragePaints();

}  // namespace vitrelle::gfx
