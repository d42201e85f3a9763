// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Coverage grown by a Euclidean distance: the antialiased picture of every point within a
// distance of the ink, at a cost that follows the pixels and not the distance.
namespace vitrelle::gfx {

// For each pixel of a `width` x `height` raster (row after row, no padding), its nearest pixel
// with `ink` above 0 by the distance between pixel centres, exact (Felzenszwalb and
// Huttenlocher's separable squared distance transform, keeping the winner of each minimum).
// -1 marks pixels when the raster has no ink at all.
struct CNearestInk {
    std::vector<std::int32_t> x;  // column of the nearest ink pixel
    std::vector<std::int32_t> y;  // its row
};
CNearestInk NearestInk(std::span<const std::uint8_t> ink, int width, int height);

// The coverage of every point within `reach` pixels of the ink's edge, antialiased:
// clamp(reach + 0.5 - d, 0, 1) for the distance d from the pixel's centre to the ink, and never
// below the pixel's own ink. Inside each ink pixel the ink is taken to be the part of the pixel
// on one side of a straight edge, across the coverage's gradient and placed to cover the
// pixel's share (a full pixel is the whole square); d is the least distance to the ink of the
// pixels near the nearest ink pixels. `ink` and `out` are `width` x `height` bytes with rows
// `inkStride` and `outStride` bytes apart; they must not overlap. A negative reach copies the
// ink. Rows go to several threads at once.
//
// The raster is looked at in square tiles first: a tile whose every pixel is far enough from
// the ink is left as it is, one whose every pixel is near enough is filled, without looking at
// its pixels one by one. `tiles` false looks at every pixel (the same result, more slowly);
// `stats`, when given, receives how the tiles went.
struct CGrowStats {
    std::int64_t tiles = 0;        // tiles of the raster
    std::int64_t tilesFilled = 0;  // wholly within the reach
    std::int64_t tilesLeft = 0;    // wholly beyond it
    // Within the other tiles: pixels found wholly within the reach or beyond it a run at a time
    // from the nearest ink's column, and pixels near the outline's edge looked at one by one.
    std::int64_t pixelsInRuns = 0;
    std::int64_t pixelsLookedAt = 0;
};
void GrowCoverage(const std::uint8_t* ink, std::ptrdiff_t inkStride, int width, int height, float reach,
                  std::uint8_t* out, std::ptrdiff_t outStride, bool tiles = true, CGrowStats* stats = nullptr);
// The same on packed rows, returning the grown coverage.
std::vector<std::uint8_t> GrowCoverage(std::span<const std::uint8_t> ink, int width, int height, float reach,
                                       bool tiles = true, CGrowStats* stats = nullptr);

}  // namespace vitrelle::gfx
