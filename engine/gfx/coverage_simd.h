// SPDX-License-Identifier: MIT
#pragma once

// The widest loops of the coverage blur (coverage_blur.cpp) for processors that run AVX2 or
// SSSE3, picked at run time. Each does what the plain loop of its caller does, with the same
// arithmetic and so the same results, and returns how far it got.

#include "gfx/coverage_blur.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#define VITRELLE_WIDE_LOOPS 1
#endif

namespace vitrelle::gfx {

// The sample of full coverage (255 with eight bits below it).
inline constexpr std::uint32_t kFullSample = 255 * 256;

#if defined(VITRELLE_WIDE_LOOPS)
namespace simd {

bool HasAvx2();
bool HasSsse3();

// Convolve (samples of 15 bits, `half + 1` weights): all n outputs when n is at least 16 (8),
// else none.
int ConvolveAvx2(const BlurSample* centre, std::ptrdiff_t step, const BlurSample* weights, int half, bool widen,
                 BlurSample* out, int n);
int ConvolveSsse3(const BlurSample* centre, std::ptrdiff_t step, const BlurSample* weights, int half, bool widen,
                  BlurSample* out, int n);
// CColourer::Row for the premultiplied colour `full`, eight pixels at a time.
int ColourAvx2(const BlurSample* samples, std::uint32_t* row, int n, std::uint32_t full, bool spread);
// Upsample for F = `factor` (2 or 4), sixteen samples at a time.
void UpsampleAvx2(const BlurSample* m, int i0, int i1, int factor, BlurSample* out);

}  // namespace simd
#endif

}  // namespace vitrelle::gfx
