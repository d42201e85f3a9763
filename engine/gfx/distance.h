// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Coverage grown by a Euclidean distance: the antialiased picture of every point within a
// distance of the ink, at a cost that follows the pixels and not the distance.
namespace vitrelle::gfx {

// For each pixel of a `width` x `height` raster (row after row, no padding), the row of the
// nearest pixel of its column with `ink` above 0 and, across the row, the column whose nearest
// ink pixel is the nearest of all: the pixel's nearest ink pixel by the distance between pixel
// centres. Exact (Felzenszwalb and Huttenlocher's separable squared distance transform that
// keeps the winner of each minimum). -1 marks pixels with no ink anywhere in the raster.
struct CNearestInk {
    int width = 0;
    int height = 0;
    std::vector<std::int32_t> x;  // column of the nearest ink pixel
    std::vector<std::int32_t> y;  // its row
};
CNearestInk NearestInk(std::span<const std::uint8_t> ink, int width, int height);

// The coverage of every point within `reach` pixels of the ink (0 to 255 per pixel, same layout
// as `ink`), antialiased: clamp(reach + 0.5 - d, 0, 1) for the distance d from the pixel's centre
// to the ink's edge, and never below the pixel's own ink. An ink pixel of coverage a is taken
// to hold its edge a - 0.5 beyond its centre (a straight edge crossing the pixel), and d is the
// least over the nearest ink pixel and its eight neighbours. A negative reach grows nothing:
// the result is the ink itself.
std::vector<std::uint8_t> GrowCoverage(std::span<const std::uint8_t> ink, int width, int height, float reach);

}  // namespace vitrelle::gfx
