// SPDX-License-Identifier: MIT
#include "gfx/coverage_blur.h"

#include "gfx/coverage_simd.h"
#include "gfx/kept_buffer.h"
#include "gfx/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vitrelle::gfx {

namespace {

using Sample = BlurSample;

// Each band of a run handed to the other threads holds about this many pixels, and a run is
// handed out only from kAloneBelow pixels on: below it (a few hundred lines of text), one thread
// is done before helpers that other processes keep waiting would be, and waking them costs more
// than they save when idle.
constexpr std::int64_t kPixelsPerBand = std::int64_t(1) << 18;
constexpr std::int64_t kAloneBelow = std::int64_t(1) << 21;
// The reduced plane is blurred with the Gaussian's kernel itself (16 samples a step, no
// turning of the plane on its side as the boxes need) while it reaches less than this many
// samples, with boxes from there on, so that the cost stays bounded.
constexpr int kKernelBelow = 25;
// Work buffers are kept by each thread from one blur to the next, up to this many bytes each.
constexpr std::size_t kKeptBytes = std::size_t(16) << 20;

bool Alone(std::int64_t pixels)
{
    return pixels < kAloneBelow || ParallelThreads() == 1;
}

// body(first, end) over bands of [0, rows), rows `width` pixels wide.
void Bands(int rows, int width, const std::function<void(int, int)>& body)
{
    if (rows <= 0)
        return;
    const std::int64_t pixels = std::int64_t(rows) * std::max(width, 1);
    const int bands =
        Alone(pixels) ? 1
                      : int(std::clamp<std::int64_t>(pixels / kPixelsPerBand, 1, std::min(ParallelThreads(), rows)));
    if (bands == 1) {
        body(0, rows);
        return;
    }
    ParallelFor(bands,
                [&](int i) { body(int(std::int64_t(rows) * i / bands), int(std::int64_t(rows) * (i + 1) / bands)); });
}

#if defined(__SSE2__)
__m128i Load(const Sample* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void Store(Sample* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

#endif

std::uint32_t Div255(std::uint32_t x)
{
    const std::uint32_t t = x + 128;
    return (t + (t >> 8)) >> 8;
}

// The kernel's weights in 15-bit fixed point (32768 stands for 1), the centre's first.
std::vector<Sample> FixedWeights(const std::vector<float>& kernel)
{
    std::vector<Sample> weights;
    for (float k : kernel)
        weights.push_back(Sample(std::min(32767L, std::lround(double(k) * 32768.0))));
    return weights;
}

// out[e] = the sum over i in [-half, half] of centre[e + i * step] * weights[|i|] / 32768, each
// product rounded, for e in [0, n): samples of 15 bits (seven below a pixel's) in and out, or
// doubled to 16 bits out when `widen`.
void Convolve(const Sample* centre, std::ptrdiff_t step, const std::vector<Sample>& weights, Sample* out, int n,
              bool widen)
{
    const int half = int(weights.size()) - 1;
    int e = 0;
#if defined(VITRELLE_WIDE_LOOPS)
    if (half < 32 && simd::HasAvx2())
        e = simd::ConvolveAvx2(centre, step, weights.data(), half, widen, out, n);
    else if (half < 32 && simd::HasSsse3())
        e = simd::ConvolveSsse3(centre, step, weights.data(), half, widen, out, n);
#endif
    for (; e < n; ++e) {
        const Sample* c = centre + e;
        const auto product = [&weights](Sample v, int i) {
            return (std::uint32_t(v) * weights[std::size_t(i)] + 16384) >> 15;
        };
        std::uint32_t acc = product(c[0], 0);
        for (int i = 1; i <= half; ++i)
            acc += product(c[-i * step], i) + product(c[i * step], i);
        out[e] = Sample(widen ? acc << 1 : acc);
    }
}

// Lays a colour over a row of the target at the coverage of each sample: each channel is
// channel * coverage / 255 rounded once, from the sample itself (not from a coverage rounded to
// a byte first, whose error the tails of a wide blur would add up).
class CColourer {
public:
    explicit CColourer(const CLayerColour& colour) : full_(Premultiply(colour.colour)), spread_(colour.spread) {}

    // Pixel x of `row` (n pixels) gets the colour at the coverage of samples[x], drawn over it.
    void Row(const Sample* samples, std::uint32_t* row, int n) const
    {
        int x = 0;
#if defined(VITRELLE_WIDE_LOOPS)
        if (simd::HasAvx2())
            x = simd::ColourAvx2(samples, row, n, full_, spread_);
#endif
        for (; x < n; ++x) {
            std::uint32_t v = samples[x];
            if (v == 0)
                continue;
            v = std::min<std::uint32_t>(kFullSample, spread_ ? 2 * v : v);
            std::uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8)
                pixel |= ((((v * (((full_ >> shift) & 0xff) * 257)) >> 16) + 128) >> 8) << shift;
            const std::uint32_t rest = 255 - (pixel >> 24);
            const std::uint32_t under = row[x];
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8)
                out |= (((pixel >> shift) & 0xff) + Div255(((under >> shift) & 0xff) * rest)) << shift;
            row[x] = out;
        }
    }

    // Samples of 12 bits (four below a pixel's) under this light no pixel: the colour's
    // strongest channel, its alpha, rounds to 0 at their coverage.
    int DarkBelow() const
    {
        const std::uint32_t alpha = full_ >> 24;
        if (alpha == 0)
            return 1 << 16;
        const double below = 8388608.0 / (alpha * 257.0) / (spread_ ? 2 : 1);  // in 16-bit samples
        return std::max(1, int(below / 16));
    }

private:
    std::uint32_t full_;
    bool spread_;
};

// Coverage bytes x0 .. x1 of row y as samples (`shift` bits more) into out[0 ..).
void LoadRow(const CCoverageSource& source, int y, int x0, int x1, int shift, Sample* out)
{
    const std::uint8_t* in = source.data + std::ptrdiff_t(y) * source.stride + std::ptrdiff_t(x0) * source.pitch;
    if (source.pitch == 1) {
        for (int x = 0; x < x1 - x0; ++x)
            out[x] = Sample(in[x] << shift);
    } else {
        for (int x = 0; x < x1 - x0; ++x)
            out[x] = Sample(in[std::ptrdiff_t(x) * source.pitch] << shift);
    }
}

// The Gaussian kernel at full resolution: along the ink's rows into a plane with `half` rows of
// zeros above and below, then down the plane a row at a time into the target.
void KernelOver(const CCoverageSource& source, CRect region, CRect ink, const std::vector<float>& kernel,
                std::uint32_t* target, int targetStride, const CColourer& colourer)
{
    const std::vector<Sample> weights = FixedWeights(kernel);
    const int half = int(weights.size()) - 1;
    const int w = region.x1 - region.x0;
    const int h = region.y1 - region.y0;
    thread_local std::vector<Sample> planeBuffer;
    Sample* plane = Scratch(planeBuffer, std::size_t(w) * (h + 2 * half));
    Sample* top = plane + std::size_t(w) * half;  // row 0 of the region
    const int inkTop = ink.y0 - region.y0;
    const int inkBottom = ink.y1 - region.y0;
    std::memset(plane, 0, sizeof(Sample) * std::size_t(w) * (half + inkTop));
    std::memset(top + std::size_t(w) * inkBottom, 0, sizeof(Sample) * std::size_t(w) * (h - inkBottom + half));
    Bands(inkBottom - inkTop, w, [&](int first, int end) {
        thread_local std::vector<Sample> rowBuffer;
        Sample* padded = Scratch(rowBuffer, std::size_t(w + 2 * half + 16));
        std::fill(padded, padded + w + 2 * half + 16, Sample(0));
        Sample* in = padded + half;
        const int left = ink.x0 - region.x0;
        for (int y = inkTop + first; y < inkTop + end; ++y) {
            LoadRow(source, region.y0 + y, ink.x0, ink.x1, 7, in + left);
            Convolve(in, 1, weights, top + std::size_t(y) * w, w, false);
        }
    });
    Bands(h, w, [&](int first, int end) {
        thread_local std::vector<Sample> outBuffer;
        Sample* out = Scratch(outBuffer, std::size_t(w));
        for (int y = first; y < end; ++y) {
            Convolve(top + std::size_t(y) * w, w, weights, out, w, true);
            colourer.Row(out, target + std::ptrdiff_t(region.y0 + y) * targetStride + region.x0, w);
        }
    });
    Release(planeBuffer, kKeptBytes);
}

// The boxes at full resolution.
void BoxesOver(const CCoverageSource& source, CRect region, CRect ink, const CBlurPlan& plan, std::uint32_t* target,
               int targetStride, const CColourer& colourer)
{
    const int w = region.x1 - region.x0;
    const int h = region.y1 - region.y0;
    thread_local std::vector<Sample> planeBuffer;
    Sample* plane = Scratch(planeBuffer, std::size_t(w) * h);
    std::memset(plane, 0, sizeof(Sample) * std::size_t(w) * h);
    for (int y = ink.y0; y < ink.y1; ++y)
        LoadRow(source, y, ink.x0, ink.x1, 8, plane + std::size_t(y - region.y0) * w + (ink.x0 - region.x0));
    BlurSamplePlane(plane, w, h, plan, Alone(std::int64_t(w) * h));
    Bands(h, w, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            colourer.Row(plane + std::size_t(y) * w, target + std::ptrdiff_t(region.y0 + y) * targetStride + region.x0,
                         w);
    });
    Release(planeBuffer, kKeptBytes);
}

// Weighs two rows of 12-bit samples, `a` (2 * F - wb) and `b` (wb): m[i] for i in [i0, i1).
template <int F>
void MixRows(const Sample* a, const Sample* b, int wb, int i0, int i1, Sample* m)
{
    constexpr int kLog = F == 2 ? 2 : 3;  // of 2 * F
    const int wa = 2 * F - wb;
    int i = i0;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(wa));
    const __m128i vb = _mm_set1_epi16(short(wb));
    const __m128i round = _mm_set1_epi16(short(F));
    for (; i + 8 <= i1; i += 8)
        Store(m + i, _mm_srli_epi16(
                         _mm_add_epi16(
                             _mm_add_epi16(_mm_mullo_epi16(Load(a + i), va), _mm_mullo_epi16(Load(b + i), vb)), round),
                         kLog));
#endif
    for (; i < i1; ++i)
        m[i] = Sample((a[i] * wa + b[i] * wb + F) >> kLog);
}

// Pixels F * i + q, i in [i0, i1), of an upsampled row into out[(i - i0) * F + q] (and up to 16 * F
// pixels more) from the row `m` of 12-bit samples (m[i0 - 1] .. m[i1 + 16] readable): the mean of
// the two samples around the pixel's centre, weighed by distance, as 16-bit samples.
template <int F>
void Upsample(const Sample* m, int i0, int i1, Sample* out)
{
    // Pixel F * i + q lies between samples i + kFirst[q] and the next, the next weighing
    // kWeight[q] of 2 * F.
    constexpr int kFull = 2 * F;
    constexpr int kLog = F == 2 ? 2 : 3;
    constexpr std::array<int, 4> kFirst = F == 2 ? std::array<int, 4>{-1, 0} : std::array<int, 4>{-1, -1, 0, 0};
    constexpr std::array<int, 4> kWeight = F == 2 ? std::array<int, 4>{3, 1} : std::array<int, 4>{5, 7, 1, 3};
    int i = i0;
#if defined(VITRELLE_WIDE_LOOPS)
    if (simd::HasAvx2()) {
        simd::UpsampleAvx2(m, i0, i1, F, out);
        return;
    }
#endif
#if defined(__SSE2__)
    // 12 bits weighed by up to 8 fit in 16.
    const auto mix = [](__m128i a, __m128i b, int wb) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(short(kFull - wb))),
                                          _mm_mullo_epi16(b, _mm_set1_epi16(short(wb))));
        return _mm_slli_epi16(_mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(short(F))), kLog), 4);
    };
    for (; i < i1; i += 8) {
        const __m128i before = Load(m + i - 1);
        const __m128i at = Load(m + i);
        const __m128i after = Load(m + i + 1);
        Sample* o = out + std::size_t(i - i0) * F;
        if constexpr (F == 2) {
            const __m128i r0 = mix(before, at, kWeight[0]);
            const __m128i r1 = mix(at, after, kWeight[1]);
            Store(o, _mm_unpacklo_epi16(r0, r1));
            Store(o + 8, _mm_unpackhi_epi16(r0, r1));
        } else {
            const __m128i r0 = mix(before, at, kWeight[0]);
            const __m128i r1 = mix(before, at, kWeight[1]);
            const __m128i r2 = mix(at, after, kWeight[2]);
            const __m128i r3 = mix(at, after, kWeight[3]);
            const __m128i a = _mm_unpacklo_epi16(r0, r1);
            const __m128i b = _mm_unpacklo_epi16(r2, r3);
            const __m128i c = _mm_unpackhi_epi16(r0, r1);
            const __m128i d = _mm_unpackhi_epi16(r2, r3);
            Store(o, _mm_unpacklo_epi32(a, b));
            Store(o + 8, _mm_unpackhi_epi32(a, b));
            Store(o + 16, _mm_unpacklo_epi32(c, d));
            Store(o + 24, _mm_unpackhi_epi32(c, d));
        }
    }
#endif
    for (; i < i1; ++i)
        for (int q = 0; q < F; ++q) {
            const Sample* pair = m + i + kFirst[std::size_t(q)];
            const int b = kWeight[std::size_t(q)];
            const std::uint32_t sum = std::uint32_t(pair[0]) * (kFull - b) + std::uint32_t(pair[1]) * b + F;
            out[std::size_t(i - i0) * F + q] = Sample((sum >> kLog) << 4);
        }
}

// The first and last sample of a row of 12-bit samples that can light a pixel (`dark` or more),
// or an empty span.
struct CSpan {
    int first = 0;
    int end = 0;  // one past the last
};

CSpan LitSpan(const Sample* row, int n, int dark)
{
    int first = 0;
    while (first < n && row[first] < dark)
        ++first;
    int end = n;
    while (end > first && row[end - 1] < dark)
        --end;
    return {first, end};
}

// The kernel along the rows and down the columns of a plane of lw x lh samples, in place, on the
// calling thread; rows outside [j0, j1) are 0.
void KernelPlane(Sample* plane, int lw, int lh, int j0, int j1, const std::vector<Sample>& weights)
{
    const int half = int(weights.size()) - 1;
    thread_local std::vector<Sample> alongBuffer;
    thread_local std::vector<Sample> rowBuffer;
    // The plane blurred along its rows, with `half` rows of zeros above and below.
    Sample* along = Scratch(alongBuffer, std::size_t(lw) * (lh + 2 * half));
    Sample* padded = Scratch(rowBuffer, std::size_t(lw + 2 * half + 16));
    std::fill(padded, padded + lw + 2 * half + 16, Sample(0));
    std::memset(along, 0, sizeof(Sample) * std::size_t(lw) * (half + j0));
    std::memset(along + std::size_t(lw) * (half + j1), 0, sizeof(Sample) * std::size_t(lw) * (lh - j1 + half));
    for (int j = j0; j < j1; ++j) {
        const Sample* row = plane + std::size_t(j) * lw;
        for (int i = 0; i < lw; ++i)
            padded[half + i] = Sample(row[i] >> 1);
        Convolve(padded + half, 1, weights, along + std::size_t(j + half) * lw, lw, false);
    }
    for (int j = 0; j < lh; ++j)
        Convolve(along + std::size_t(j + half) * lw, lw, weights, plane + std::size_t(j) * lw, lw, true);
    Release(alongBuffer, kKeptBytes);
}

// At 1 / F of the resolution: each F x F block of the region summed into one sample, the small
// plane blurred, and every pixel the bilinear mean of the four samples around it.
template <int F>
void ReducedOver(const CCoverageSource& source, CRect region, CRect ink, const CBlurPlan& plan, std::uint32_t* target,
                 int targetStride, const CColourer& colourer)
{
    const int w = region.x1 - region.x0;
    const int h = region.y1 - region.y0;
    const int lw = (w + F - 1) / F;
    const int lh = (h + F - 1) / F;
    constexpr int kShift = F == 2 ? 6 : 4;  // F x F bytes summed, eight bits more
    thread_local std::vector<Sample> lowBuffer;
    Sample* low = Scratch(lowBuffer, std::size_t(lw) * lh);
    std::memset(low, 0, sizeof(Sample) * std::size_t(lw) * lh);
    CountReducedRun();

    // Only the blocks the ink touches.
    const int i0 = (ink.x0 - region.x0) / F;
    const int i1 = (ink.x1 - region.x0 + F - 1) / F;
    const int j0 = (ink.y0 - region.y0) / F;
    const int j1 = (ink.y1 - region.y0 + F - 1) / F;
    {
        thread_local std::vector<std::uint16_t> sumBuffer;
        const int bx0 = region.x0 + i0 * F;
        const int bx1 = std::min(region.x1, region.x0 + i1 * F);
        std::uint16_t* sums = Scratch(sumBuffer, std::size_t(i1 - i0) * F);
        for (int j = j0; j < j1; ++j) {
            std::fill(sums, sums + std::size_t(i1 - i0) * F, std::uint16_t(0));
            const int first = std::max(region.y0 + j * F, ink.y0);
            const int end = std::min({region.y0 + j * F + F, ink.y1, region.y1});
            for (int y = first; y < end; ++y) {
                const std::uint8_t* in = source.data + std::ptrdiff_t(y) * source.stride;
                if (source.pitch == 1) {
                    for (int x = bx0; x < bx1; ++x)
                        sums[x - bx0] = std::uint16_t(sums[x - bx0] + in[x]);
                } else {
                    for (int x = bx0; x < bx1; ++x)
                        sums[x - bx0] = std::uint16_t(sums[x - bx0] + in[std::ptrdiff_t(x) * source.pitch]);
                }
            }
            Sample* out = low + std::size_t(j) * lw;
            for (int i = i0; i < i1; ++i) {
                const std::uint16_t* s = sums + std::size_t(i - i0) * F;
                std::uint32_t total = 0;
                for (int dx = 0; dx < F; ++dx)
                    total += s[dx];
                out[i] = Sample(total << kShift);
            }
        }
    }
    if (!plan.kernel.empty())
        KernelPlane(low, lw, lh, j0, j1, FixedWeights(plan.kernel));
    else
        BlurSamplePlane(low, lw, lh, plan, Alone(std::int64_t(lw) * lh * F * F));
    // In 12 bits from here on, with the span of each row that can give a pixel any coverage.
    thread_local std::vector<CSpan> spanBuffer;
    const int dark = colourer.DarkBelow();
    CSpan* spans = Scratch(spanBuffer, std::size_t(lh));
    for (int j = 0; j < lh; ++j) {
        Sample* row = low + std::size_t(j) * lw;
        for (int i = 0; i < lw; ++i)
            row[i] = Sample(row[i] >> 4);
        spans[j] = LitSpan(row, lw, dark);
    }

    // Pixel row F * j + p lies between sample rows j + kFirst[p] and the next, the next weighing
    // kWeight[p] of 2 * F.
    constexpr std::array<int, 4> kFirst = F == 2 ? std::array<int, 4>{-1, 0} : std::array<int, 4>{-1, -1, 0, 0};
    constexpr std::array<int, 4> kWeight = F == 2 ? std::array<int, 4>{3, 1} : std::array<int, 4>{5, 7, 1, 3};
    Bands(h, w, [&](int first, int end) {
        thread_local std::vector<Sample> upBuffer;
        // The mixed row with zero samples before and after it, and the pixels' row.
        const std::size_t mixedSize = std::size_t(lw) + 48;
        Sample* mixed = Scratch(upBuffer, mixedSize + std::size_t(lw + 16) * F + 2 * lw + 16);
        Sample* row = mixed + mixedSize;
        Sample* zeros = row + std::size_t(lw + 16) * F;
        std::fill(mixed, mixed + mixedSize, Sample(0));
        std::fill(zeros, zeros + lw + 16, Sample(0));
        Sample* m = mixed + 8;
        for (int y = first; y < end; ++y) {
            const int p = y % F;
            const int j = y / F + kFirst[std::size_t(p)];
            const Sample* above = j >= 0 ? low + std::size_t(j) * lw : zeros;
            const Sample* below = j + 1 < lh ? low + std::size_t(j + 1) * lw : zeros;
            // Only the samples around those that can light a pixel are mixed and drawn.
            const CSpan a = j >= 0 ? spans[j] : CSpan{};
            const CSpan b = j + 1 < lh ? spans[j + 1] : CSpan{};
            if (a.first >= a.end && b.first >= b.end)
                continue;
            const int litFirst = a.first >= a.end ? b.first : b.first >= b.end ? a.first : std::min(a.first, b.first);
            const int litEnd = std::max(a.end, b.end);
            const int i0 = std::max(0, litFirst - 1);
            const int i1 = std::min(lw, litEnd + 1);
            const int m0 = std::max(0, i0 - 1);
            const int m1 = std::min(lw, i1 + 1);
            MixRows<F>(above, below, kWeight[std::size_t(p)], m0, m1, m);
            // The samples beyond the mixed ones are transparent.
            if (m0 > 0)
                m[m0 - 1] = 0;
            std::fill(m + m1, m + m1 + 18, Sample(0));
            Upsample<F>(m, i0, i1, row);
            const int x0 = i0 * F;
            const int x1 = std::min(w, i1 * F);
            colourer.Row(row, target + std::ptrdiff_t(region.y0 + y) * targetStride + region.x0 + x0, x1 - x0);
        }
    });
    Release(lowBuffer, kKeptBytes);
}

}  // namespace

void BlurCoverageOver(const CCoverageSource& source, CRect region, CRect ink, int radius, std::uint32_t* target,
                      int targetStride, const CLayerColour& colour)
{
    const CColourer colourer(colour);
    switch (ReductionForRadius(radius)) {
        case 2:
            ReducedOver<2>(source, region, ink, ReducedBlurPlan(radius, 2, kKernelBelow), target, targetStride,
                           colourer);
            return;
        case 4:
            ReducedOver<4>(source, region, ink, ReducedBlurPlan(radius, 4, kKernelBelow), target, targetStride,
                           colourer);
            return;
        default:
            break;
    }
    const CBlurPlan plan = BlurPlanForRadius(radius);
    if (!plan.kernel.empty())
        KernelOver(source, region, ink, plan.kernel, target, targetStride, colourer);
    else
        BoxesOver(source, region, ink, plan, target, targetStride, colourer);
}

}  // namespace vitrelle::gfx
