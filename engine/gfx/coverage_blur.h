// SPDX-License-Identifier: MIT
#pragma once

// The blur of one-colour layers, shared by blur.cpp and coverage_blur.cpp: only the coverage is
// blurred, in 16-bit samples (eight bits below a pixel's), and the colour laid on at the result
// while it is drawn over the target.

#include "gfx/blur.h"

#include <cstddef>
#include <cstdint>

namespace vitrelle::gfx {

using BlurSample = std::uint16_t;

// Coverage bytes: pixel (x, y) at data[y * stride + x * pitch] (pitch 1 for an A8 layer, 4 for the
// alpha byte of an ARGB one).
struct CCoverageSource {
    const std::uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0;
    int pitch = 1;
    std::uint8_t At(int x, int y) const { return data[std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * pitch]; }
};

struct CRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Blurs the coverage inside `region` (outside it the layer is transparent; `ink` holds every
// non-zero byte) by `radius` and draws `colour` over the premultiplied words of `target` (rows
// `targetStride` words apart, the same coordinates) at the blurred coverage.
void BlurCoverageOver(const CCoverageSource& source, CRect region, CRect ink, int radius, std::uint32_t* target,
                      int targetStride, const CLayerColour& colour);

// From blur.cpp: the plan at 1 / `factor` of the resolution (the Gaussian's kernel while it
// reaches less than `boxesFrom` samples, boxes from there on), the plan's passes along the rows
// and down the columns of a plane of w x h samples (on the calling thread when `alone`), and the
// count of reduced runs.
CBlurPlan ReducedBlurPlan(int radius, int factor, int boxesFrom);
void BlurSamplePlane(BlurSample* plane, int w, int h, const CBlurPlan& plan, bool alone);
void CountReducedRun();

}  // namespace vitrelle::gfx
