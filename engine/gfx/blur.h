// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/bitmap.h"
#include "gfx/gfx_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vitrelle {

// A Gaussian blur of "radius R" is a Gaussian of sigma R / 3, so that it fades out about R pixels
// from the ink. From R = kBoxBlurFrom on it is built from three box blurs run in turn along the
// rows and then along the columns, whose widths are chosen so that their variances add up to
// sigma squared: the cost per pixel does not depend on the radius. Smaller radii, where whole
// box widths are too coarse, convolve with the Gaussian itself, cut off at 3 sigma.
inline constexpr int kBoxBlurFrom = 10;
struct CBlurPlan {
    // The half-widths of the three boxes (a box of half-width r averages 2r + 1 pixels); all 0
    // with a kernel or no blur.
    std::array<int, 3> boxes{};
    // The Gaussian's weights from the centre outwards (summing to 1 over both sides), or empty.
    std::vector<float> kernel;
    // How far the blur reaches from a pixel. Nothing lies further.
    int Reach() const { return kernel.empty() ? boxes[0] + boxes[1] + boxes[2] : int(kernel.size()) - 1; }
};
CBlurPlan BlurPlanForRadius(int radius);
int BlurReach(int radius);

// Wide blurs run at a lower resolution: each 2 x 2 (from kHalfBlurFrom) or 4 x 4 (from
// kQuarterBlurFrom) block of pixels is averaged into one, the small picture blurred by the
// Gaussian that is left, and every pixel is the bilinear mean of the four blurred blocks around
// it. Sigma is then over three times the block, where the difference from the full blur stays
// within a few levels, and the blur itself costs a fourth or a sixteenth.
inline constexpr int kHalfBlurFrom = 20;
inline constexpr int kQuarterBlurFrom = 40;
// The block's side for `radius`: 1 (full resolution), 2 or 4.
int ReductionForRadius(int radius);
// How many blurs ran at a lower resolution since the process started.
std::uint64_t ReducedBlurRuns();

// Blurs premultiplied ARGB pixels (32-bit words; `stride` in words) in place with the plan of
// `radius`; beyond the edges the picture is transparent. Every channel is blurred alike, so
// colours keep their hue where coverage thins out. Between the passes values keep eight bits more
// than a pixel's. Rows and bands of columns go to the engine's threads.
void BlurPremultiplied(std::uint32_t* pixels, int width, int height, int stride, int radius);
// The same for a bitmap (its surface flushed before and marked dirty after).
void BlurPremultiplied(CVLBitmap& bitmap, int radius);

// What a layer holds: pixels of their own, whose four channels are blurred, or one colour at
// varying coverage, drawn opaque: then only the coverage is blurred and `colour` (straight ARGB)
// is laid on at that coverage, doubled first (at most full) with `spread`, as a glow spreads.
struct CLayerColour {
    bool solid = false;
    ARGB colour = 0;
    bool spread = false;
};

// Blurs `layer` by `radius` as BlurPremultiplied does and draws the result over `target` (the
// same size) with the OVER operator. A coverage (A8) layer is always taken as one colour. The
// layer is left transparent (only the part drawn on is cleared), so that CreateLayer hands its
// memory out again without clearing it: draw nothing more on it.
void BlurLayerOver(CVLBitmap& target, CVLBitmap& layer, int radius, const CLayerColour& colour);
// How many coverage (A8) layers were blurred since the process started.
std::uint64_t CoverageLayerRuns();

// A transparent bitmap of the given size for a layer, ARGB or, for one colour, coverage (A8: a
// fourth of the memory to draw, scan and blur); each thread keeps the memory of its last layer
// of each format (up to a bound) for the next, which comes to the same size in most renders, and
// clears it only when BlurLayerOver did not.
std::shared_ptr<CVLBitmap> CreateLayer(int width, int height, CVLBitmap::Format format = CVLBitmap::Format::Argb32);

}  // namespace vitrelle
