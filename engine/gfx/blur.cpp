// SPDX-License-Identifier: MIT
#include "gfx/blur.h"

#include "gfx/coverage_blur.h"

#include "gfx/kept_buffer.h"
#include "gfx/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace vitrelle {

namespace {

// A channel of a pixel, kept with eight bits below the pixel's own.
using Sample = std::uint16_t;
// How many samples one column band carries through the vertical passes; its buffers stay in
// the cache.
constexpr int kBandSamples = 128;
// Work buffers are kept by each thread from one blur to the next (fresh pages cost more than the
// blur itself), up to this many bytes each.
constexpr std::size_t kKeptBytes = std::size_t(32) << 20;

using gfx::Release;
using gfx::Scratch;

// One box of half-width r down `rows` rows of `count` samples each (rows `count` apart).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// A version for AVX2 as well, picked when the program starts: the loops run twice as wide.
__attribute__((target_clones("avx2", "default")))
#endif
void BoxColumns(const Sample* in, Sample* out, int rows, int count, int r, std::int32_t* s)
{
    const float inv = 1.0f / float(2 * r + 1);
    std::fill(s, s + count, 0);
    for (int y = 0; y <= std::min(r, rows - 1); ++y)
        for (int e = 0; e < count; ++e)
            s[e] += in[std::size_t(y) * count + e];
    for (int y = 0; y < rows; ++y) {
        Sample* o = out + std::size_t(y) * count;
        for (int e = 0; e < count; ++e)
            o[e] = Sample(float(s[e]) * inv + 0.5f);
        if (const int add = y + r + 1; add < rows) {
            const Sample* a = in + std::size_t(add) * count;
            for (int e = 0; e < count; ++e)
                s[e] += a[e];
        }
        if (const int sub = y - r; sub >= 0) {
            const Sample* d = in + std::size_t(sub) * count;
            for (int e = 0; e < count; ++e)
                s[e] -= d[e];
        }
    }
}

// The Gaussian kernel down the rows, as BoxColumns.
void KernelColumns(const Sample* in, Sample* out, int rows, int count, const std::vector<float>& k, float* s)
{
    const int half = int(k.size()) - 1;
    for (int y = 0; y < rows; ++y) {
        std::fill(s, s + count, 0.0f);
        for (int i = std::max(-half, -y); i <= std::min(half, rows - 1 - y); ++i) {
            const float w = k[std::size_t(std::abs(i))];
            const Sample* row = in + std::size_t(y + i) * count;
            for (int e = 0; e < count; ++e)
                s[e] += w * float(row[e]);
        }
        Sample* o = out + std::size_t(y) * count;
        for (int e = 0; e < count; ++e)
            o[e] = Sample(std::min(s[e] + 0.5f, 65535.0f));
    }
}

// The first and last element of a row of n that is not 0; false when all are.
template <typename T>
bool RowInk(const T* row, int n, int& first, int& last)
{
    // Blocks of 64 bytes are tested at once.
    constexpr int kBlock = int(64 / sizeof(T));
    const auto blank = [row](int at) {
        T any = 0;
        for (int k = 0; k < kBlock; ++k)
            any |= row[at + k];
        return any == 0;
    };
    int b = 0;
    while (b + kBlock <= n && blank(b))
        b += kBlock;
    while (b < n && row[b] == 0)
        ++b;
    if (b == n)
        return false;
    int e = n;
    while (e - kBlock >= b && blank(e - kBlock))
        e -= kBlock;
    while (row[e - 1] == 0)
        --e;
    first = b;
    last = e - 1;
    return true;
}

// The smallest rectangle holding every element (a pixel's word, or its coverage byte) that is
// not 0; false when none is. `stride` counts elements.
template <typename T>
bool InkBounds(const T* pixels, int width, int height, std::ptrdiff_t stride, int& x0, int& y0, int& x1, int& y1)
{
    x0 = width;
    x1 = 0;
    y0 = height;
    y1 = 0;
    for (int y = 0; y < height; ++y) {
        int first, last;
        if (!RowInk(pixels + std::ptrdiff_t(y) * stride, width, first, last))
            continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    return x0 < x1;
}

// Runs the plan's passes down `rows` rows of `count` samples each (rows `count` apart) from `a`,
// using `b` as well; returns the buffer holding the result.
Sample* RunPasses(const CBlurPlan& plan, Sample* a, Sample* b, int rows, int count)
{
    thread_local std::vector<std::int32_t> sumBuffer;
    thread_local std::vector<float> kernelSumBuffer;
    if (!plan.kernel.empty()) {
        KernelColumns(a, b, rows, count, plan.kernel, Scratch(kernelSumBuffer, std::size_t(count)));
        return b;
    }
    std::int32_t* sums = Scratch(sumBuffer, std::size_t(count));
    BoxColumns(a, b, rows, count, plan.boxes[0], sums);
    BoxColumns(b, a, rows, count, plan.boxes[1], sums);
    BoxColumns(a, b, rows, count, plan.boxes[2], sums);
    return b;
}

// A Gaussian of `sigma`: boxes when their whole widths are fine enough, else the kernel cut off
// `half` pixels from its centre.
CBlurPlan PlanForSigma(double sigma, int half, int boxesFrom = kBoxBlurFrom)
{
    CBlurPlan plan;
    if (half < boxesFrom) {
        double total = 0;
        for (int i = 0; i <= half; ++i) {
            const double w = std::exp(-double(i) * i / (2 * sigma * sigma));
            plan.kernel.push_back(float(w));
            total += i == 0 ? w : 2 * w;
        }
        for (float& w : plan.kernel)
            w = float(w / total);
        return plan;
    }
    // Three boxes of odd widths wl or wl + 2 whose variances (w * w - 1) / 12 add up to sigma
    // squared as nearly as whole widths allow: m of them the narrower.
    const double variance12 = 12.0 * sigma * sigma;
    int wl = int(std::floor(std::sqrt(variance12 / 3.0 + 1.0)));
    if (wl % 2 == 0)
        --wl;
    const double m = (variance12 - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
    const int narrow = std::clamp(int(std::lround(m)), 0, 3);
    for (int i = 0; i < 3; ++i)
        plan.boxes[std::size_t(i)] = ((i < narrow ? wl : wl + 2) - 1) / 2;
    return plan;
}

// The plan at 1 / `factor` of the resolution: averaging the blocks adds the variance of a box of
// `factor` pixels and the bilinear mean about that of a tent as wide, which the blur leaves out.
CBlurPlan ReducedPlan(int radius, int factor, int boxesFrom = kBoxBlurFrom)
{
    const double sigma = radius / 3.0;
    const double added = (double(factor) * factor - 1) / 12.0 + double(factor) * factor / 6.0;
    const double lowSigma = std::sqrt(std::max(sigma * sigma - added, 1.0)) / factor;
    return PlanForSigma(lowSigma, int(std::ceil(3 * lowSigma)), boxesFrom);
}

// The passes along the rows of a plane of `h` rows of `w` pixels, C samples each, rows `w * C`
// apart: a group of rows is turned on its side by `load(y, side, lanes, g)` (which puts row y's
// samples of pixel x at side[x * lanes + g * C + c]), so that the passes run down it with all its
// rows side by side (as down the columns below), and turned back into the plane.
template <int C, typename Load>
void BlurAlongRows(Sample* plane, int w, int h, const CBlurPlan& plan, const Load& load, bool alone = false)
{
    const int rowSamples = w * C;
    constexpr int kGroupRows = 32 / C;
    constexpr int kLanes = kGroupRows * C;
    const int groups = (h + kGroupRows - 1) / kGroupRows;
    const auto bands = [&](const std::function<void(int, int)>& body) {
        if (alone)
            body(0, groups);
        else
            ForRowBands(0, groups, w * kGroupRows, body);
    };
    bands([&](int firstGroup, int endGroup) {
        thread_local std::vector<Sample> sideBuffer;
        Sample* a = Scratch(sideBuffer, std::size_t(w) * kLanes * 2);
        Sample* b = a + std::size_t(w) * kLanes;
        for (int group = firstGroup; group < endGroup; ++group) {
            const int top = group * kGroupRows;
            const int rows = std::min(kGroupRows, h - top);
            for (int g = 0; g < rows; ++g)
                load(top + g, a, kLanes, g);
            const Sample* out = RunPasses(plan, a, b, w, kLanes);
            for (int g = 0; g < rows; ++g) {
                Sample* row = plane + std::size_t(top + g) * rowSamples;
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < C; ++c)
                        row[x * C + c] = out[std::size_t(x) * kLanes + g * C + c];
            }
        }
        Release(sideBuffer, kKeptBytes);
    });
}

// The passes down the columns of a plane of `h` rows of `rowSamples` samples, a band of samples
// at a time.
void BlurDownColumns(Sample* plane, int rowSamples, int h, const CBlurPlan& plan, bool alone = false)
{
    const int bands = (rowSamples + kBandSamples - 1) / kBandSamples;
    const auto each = [&](const std::function<void(int)>& body) {
        if (alone)
            for (int band = 0; band < bands; ++band)
                body(band);
        else
            ParallelFor(bands, body);
    };
    each([&](int band) {
        const int e0 = band * kBandSamples;
        const int count = std::min(kBandSamples, rowSamples - e0);
        thread_local std::vector<Sample> bandBuffer;
        Sample* a = Scratch(bandBuffer, std::size_t(count) * h * 2);
        Sample* b = a + std::size_t(count) * h;
        for (int y = 0; y < h; ++y)
            std::memcpy(a + std::size_t(y) * count, plane + std::size_t(y) * rowSamples + e0, sizeof(Sample) * count);
        const Sample* out = RunPasses(plan, a, b, h, count);
        for (int y = 0; y < h; ++y)
            std::memcpy(plane + std::size_t(y) * rowSamples + e0, out + std::size_t(y) * count, sizeof(Sample) * count);
        Release(bandBuffer, kKeptBytes);
    });
}

// Channel c of a pixel, C channels read (C = 1: alpha alone).
template <int C>
std::uint32_t ChannelOf(std::uint32_t pixel, int c)
{
    if constexpr (C == 1)
        return pixel >> 24;
    else
        return (pixel >> (8 * c)) & 0xff;
}

std::atomic<std::uint64_t> reducedRuns{0};

// BlurRegion at 1 / F of the resolution: each F x F block is averaged into one sample, the small
// picture is blurred by `plan` (already scaled down), and every pixel takes the bilinear mean of
// the four samples around it.
template <int C, int F, typename Store>
void BlurRegionReduced(const std::uint32_t* pixels, int stride, int x0, int y0, int x1, int y1, const CBlurPlan& plan,
                       const Store& store)
{
    static_assert(F == 2 || F == 4);
    const int w = x1 - x0;
    const int h = y1 - y0;
    const int lw = (w + F - 1) / F;
    const int lh = (h + F - 1) / F;
    constexpr int kShift = F == 2 ? 6 : 4;  // F x F bytes summed, eight bits more
    const int lowSamples = lw * C;
    thread_local std::vector<Sample> lowBuffer;
    Sample* low = Scratch(lowBuffer, std::size_t(lowSamples) * lh);
    ++reducedRuns;

    ForRowBands(0, lh, lw * F * F, [&](int first, int end) {
        thread_local std::vector<std::uint32_t> sumBuffer;
        std::uint32_t* sums = Scratch(sumBuffer, std::size_t(lw + 1) * C);
        for (int j = first; j < end; ++j) {
            std::fill(sums, sums + std::size_t(lw + 1) * C, 0u);
            const int top = y0 + j * F;
            const int rows = std::min(F, y1 - top);
            for (int dy = 0; dy < rows; ++dy) {
                const std::uint32_t* src = pixels + std::size_t(top + dy) * stride + x0;
                const int whole = w / F;
                for (int i = 0; i < whole; ++i)
                    for (int dx = 0; dx < F; ++dx)
                        for (int c = 0; c < C; ++c)
                            sums[i * C + c] += ChannelOf<C>(src[i * F + dx], c);
                for (int x = whole * F; x < w; ++x)
                    for (int c = 0; c < C; ++c)
                        sums[whole * C + c] += ChannelOf<C>(src[x], c);
            }
            Sample* out = low + std::size_t(j) * lowSamples;
            for (int e = 0; e < lowSamples; ++e)
                out[e] = Sample(sums[e] << kShift);
        }
    });
    BlurAlongRows<C>(low, lw, lh, plan, [&](int y, Sample* side, int lanes, int g) {
        const Sample* row = low + std::size_t(y) * lowSamples;
        for (int x = 0; x < lw; ++x)
            for (int c = 0; c < C; ++c)
                side[std::size_t(x) * lanes + g * C + c] = row[x * C + c];
    });
    BlurDownColumns(low, lowSamples, lh, plan);

    // Pixel F * i + p lies between samples i + kFirst[p] and the next, the next weighing kWeight[p]
    // of 2 * F; beyond the outer samples the picture is transparent.
    constexpr int kFull = 2 * F;
    constexpr std::array<int, 4> kFirst = F == 2 ? std::array<int, 4>{-1, 0} : std::array<int, 4>{-1, -1, 0, 0};
    constexpr std::array<int, 4> kWeight = F == 2 ? std::array<int, 4>{3, 1} : std::array<int, 4>{5, 7, 1, 3};
    ForRowBands(0, h, w, [&](int first, int end) {
        thread_local std::vector<Sample> upBuffer;
        // The row between the two sample rows, with a transparent sample before and after it.
        Sample* mixed = Scratch(upBuffer, std::size_t(lowSamples + 2 * C + (lw + 1) * F * C));
        Sample* row = mixed + lowSamples + 2 * C;
        std::fill(mixed, mixed + C, Sample(0));
        std::fill(mixed + C + lowSamples, mixed + 2 * C + lowSamples, Sample(0));
        for (int y = first; y < end; ++y) {
            const int p = y % F;
            const int j = y / F + kFirst[std::size_t(p)];
            const std::uint32_t wb = std::uint32_t(kWeight[std::size_t(p)]);
            const std::uint32_t wa = kFull - wb;
            const Sample* above = j >= 0 ? low + std::size_t(j) * lowSamples : nullptr;
            const Sample* below = j + 1 < lh ? low + std::size_t(j + 1) * lowSamples : nullptr;
            Sample* m = mixed + C;
            if (above && below) {
                for (int e = 0; e < lowSamples; ++e)
                    m[e] = Sample((above[e] * wa + below[e] * wb + F) / kFull);
            } else {
                const Sample* only = above ? above : below;
                const std::uint32_t wo = above ? wa : wb;
                for (int e = 0; e < lowSamples; ++e)
                    m[e] = Sample((only[e] * wo + F) / kFull);
            }
            for (int i = 0; i < lw; ++i)
                for (int q = 0; q < F; ++q) {
                    // m[-C .. lowSamples + C) holds samples -1 .. lw.
                    const Sample* pair = m + (i + kFirst[std::size_t(q)]) * C;
                    const std::uint32_t b = std::uint32_t(kWeight[std::size_t(q)]);
                    for (int c = 0; c < C; ++c)
                        row[(i * F + q) * C + c] = Sample((pair[c] * (kFull - b) + pair[C + c] * b + F) / kFull);
                }
            store(y, 0, w * C, row);
        }
    });
    Release(lowBuffer, kKeptBytes);
}

// BlurRegion with the Gaussian kernel itself: along each row straight from the pixels into a
// plane, then down the plane a row at a time into the rows handed to `store`; both run along the
// memory, so that every tap is one vector operation over a whole row.
template <int C, typename Store>
void KernelRegion(const std::uint32_t* pixels, int stride, int x0, int y0, int x1, int y1,
                  const std::vector<float>& kernel, const Store& store)
{
    const int w = x1 - x0;
    const int h = y1 - y0;
    const int half = int(kernel.size()) - 1;
    const int rowSamples = w * C;
    thread_local std::vector<Sample> planeBuffer;
    Sample* plane = Scratch(planeBuffer, std::size_t(rowSamples) * h);
    ForRowBands(0, h, w, [&](int first, int end) {
        thread_local std::vector<float> rowBuffer;
        // The row with `half` transparent pixels before and after it, and the sums.
        float* padded = Scratch(rowBuffer, std::size_t(rowSamples + 2 * half * C) + rowSamples);
        float* sums = padded + rowSamples + 2 * half * C;
        std::fill(padded, padded + half * C, 0.0f);
        std::fill(padded + half * C + rowSamples, padded + 2 * half * C + rowSamples, 0.0f);
        float* in = padded + half * C;
        for (int y = first; y < end; ++y) {
            const std::uint32_t* src = pixels + std::size_t(y0 + y) * stride + x0;
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < C; ++c)
                    in[x * C + c] = float(ChannelOf<C>(src[x], c));
            const float centre = kernel[0] * 256.0f;
            for (int e = 0; e < rowSamples; ++e)
                sums[e] = centre * in[e];
            for (int i = 1; i <= half; ++i) {
                const float k = kernel[std::size_t(i)] * 256.0f;
                const float* before = in - i * C;
                const float* after = in + i * C;
                for (int e = 0; e < rowSamples; ++e)
                    sums[e] += k * (before[e] + after[e]);
            }
            Sample* out = plane + std::size_t(y) * rowSamples;
            for (int e = 0; e < rowSamples; ++e)
                out[e] = Sample(std::min(sums[e] + 0.5f, 65535.0f));
        }
    });
    ForRowBands(0, h, w, [&](int first, int end) {
        thread_local std::vector<float> sumBuffer;
        thread_local std::vector<Sample> outBuffer;
        float* sums = Scratch(sumBuffer, std::size_t(rowSamples));
        Sample* out = Scratch(outBuffer, std::size_t(rowSamples));
        for (int y = first; y < end; ++y) {
            const Sample* centre = plane + std::size_t(y) * rowSamples;
            for (int e = 0; e < rowSamples; ++e)
                sums[e] = kernel[0] * float(centre[e]);
            for (int i = 1; i <= half; ++i) {
                const float k = kernel[std::size_t(i)];
                const Sample* above = y - i >= 0 ? centre - std::ptrdiff_t(i) * rowSamples : nullptr;
                const Sample* below = y + i < h ? centre + std::ptrdiff_t(i) * rowSamples : nullptr;
                if (above && below) {
                    for (int e = 0; e < rowSamples; ++e)
                        sums[e] += k * float(int(above[e]) + int(below[e]));
                } else if (above || below) {
                    const Sample* only = above ? above : below;
                    for (int e = 0; e < rowSamples; ++e)
                        sums[e] += k * float(only[e]);
                }
            }
            for (int e = 0; e < rowSamples; ++e)
                out[e] = Sample(std::min(sums[e] + 0.5f, 65535.0f));
            store(y, 0, rowSamples, out);
        }
    });
    Release(planeBuffer, kKeptBytes);
}

// Blurs the region (x0, y0)-(x1, y1) of `pixels`, read C channels a pixel (C = 1: alpha alone),
// and hands the result to `store(y, e0, count, values)`: row y of the region (counted from its
// top), samples [e0, e0 + count) of that row (C per pixel), eight bits below the pixel's. Outside
// the region the picture is taken to be transparent. Every pixel is read before the first store.
template <int C, typename Store>
void BlurRegion(const std::uint32_t* pixels, int stride, int x0, int y0, int x1, int y1, int radius, const Store& store)
{
    switch (ReductionForRadius(radius)) {
        case 2:
            BlurRegionReduced<C, 2>(pixels, stride, x0, y0, x1, y1, ReducedPlan(radius, 2), store);
            return;
        case 4:
            BlurRegionReduced<C, 4>(pixels, stride, x0, y0, x1, y1, ReducedPlan(radius, 4), store);
            return;
        default:
            break;
    }
    const CBlurPlan plan = BlurPlanForRadius(radius);
    if (!plan.kernel.empty()) {
        KernelRegion<C>(pixels, stride, x0, y0, x1, y1, plan.kernel, store);
        return;
    }
    const int w = x1 - x0;
    const int h = y1 - y0;
    const int rowSamples = w * C;
    thread_local std::vector<Sample> planeBuffer;
    Sample* plane = Scratch(planeBuffer, std::size_t(rowSamples) * h);
    BlurAlongRows<C>(plane, w, h, plan, [&](int y, Sample* side, int lanes, int g) {
        const std::uint32_t* src = pixels + std::size_t(y0 + y) * stride + x0;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < C; ++c)
                side[std::size_t(x) * lanes + g * C + c] = Sample(ChannelOf<C>(src[x], c) << 8);
    });
    BlurDownColumns(plane, rowSamples, h, plan);
    // Stored row by row: the target is read and written in the order it lies in memory.
    ForRowBands(0, h, w, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            store(y, 0, rowSamples, plane + std::size_t(y) * rowSamples);
    });
    Release(planeBuffer, kKeptBytes);
}

std::uint8_t ToByte(Sample v)
{
    return std::uint8_t(std::min(255, (v + 128) >> 8));
}

// x * a / 255 for the two channels in bits 0-7 and 16-23 of x at once, rounded.
std::uint32_t MulPair(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t t = (x & 0x00FF00FF) * a + 0x00800080;
    t = ((t + ((t >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    return t;
}

// src OVER dst, premultiplied.
std::uint32_t OverPixel(std::uint32_t src, std::uint32_t dst)
{
    const std::uint32_t a = src >> 24;
    if (a == 255 || dst == 0)
        return src;
    const std::uint32_t rest = 255 - a;
    return src + (MulPair(dst, rest) | (MulPair(dst >> 8, rest) << 8));
}

struct CSurfaceWords {
    std::uint32_t* data = nullptr;
    int stride = 0;  // in words
};

CSurfaceWords Words(const CVLBitmap& bitmap)
{
    cairo_surface_t* surface = bitmap.Surface();
    if (surface == nullptr || bitmap.PixelFormat() != CVLBitmap::Format::Argb32)
        return {};
    return {reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
            cairo_image_surface_get_stride(surface) / 4};
}

// The memory of the thread's last layer of each format (ARGB, coverage), and whether every byte
// of it is known to be 0 (the blur cleared what was drawn): then it is handed out again without
// clearing.
struct CKeptLayer {
    std::shared_ptr<std::vector<std::uint32_t>> words;
    bool clear = false;
};
thread_local std::array<CKeptLayer, 2> keptLayers;

CKeptLayer& KeptLayer(CVLBitmap::Format format)
{
    return keptLayers[format == CVLBitmap::Format::A8 ? 1 : 0];
}

// Clears the rectangle (x0, y0)-(x1, y1) of `layer` (`stride` bytes a row, `size` bytes a pixel),
// which holds all its ink, and notes when that leaves the thread's kept memory all transparent.
void ClearUsedPart(CVLBitmap& layer, std::uint8_t* data, std::ptrdiff_t stride, int size, int x0, int y0, int x1,
                   int y1)
{
    for (int y = y0; y < y1; ++y)
        std::memset(data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x0) * size, 0, std::size_t(size) * (x1 - x0));
    cairo_surface_mark_dirty(layer.Surface());
    CKeptLayer& kept = KeptLayer(layer.PixelFormat());
    if (kept.words && reinterpret_cast<std::uint8_t*>(kept.words->data()) == data)
        kept.clear = true;
}

std::atomic<std::uint64_t> coverageLayerRuns{0};

}  // namespace

CBlurPlan BlurPlanForRadius(int radius)
{
    if (radius <= 0)
        return {};
    return PlanForSigma(radius / 3.0, radius);
}

int ReductionForRadius(int radius)
{
    return radius >= kQuarterBlurFrom ? 4 : radius >= kHalfBlurFrom ? 2 : 1;
}

std::uint64_t ReducedBlurRuns()
{
    return reducedRuns.load();
}

int BlurReach(int radius)
{
    return BlurPlanForRadius(radius).Reach();
}

void BlurPremultiplied(std::uint32_t* pixels, int width, int height, int stride, int radius)
{
    const int reach = BlurReach(radius);
    int x0, y0, x1, y1;
    if (reach == 0 || width <= 0 || height <= 0 || !InkBounds(pixels, width, height, stride, x0, y0, x1, y1))
        return;
    // Only the ink and as far as the blur reaches around it change.
    x0 = std::max(0, x0 - reach);
    y0 = std::max(0, y0 - reach);
    x1 = std::min(width, x1 + reach);
    y1 = std::min(height, y1 + reach);
    // Every sample is read into the plane before the first is stored.
    BlurRegion<4>(pixels, stride, x0, y0, x1, y1, radius, [&](int y, int e0, int count, const Sample* values) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(pixels + std::size_t(y0 + y) * stride + x0) + e0;
        for (int e = 0; e < count; ++e)
            bytes[e] = ToByte(values[e]);
    });
}

void BlurPremultiplied(CVLBitmap& bitmap, int radius)
{
    const CSurfaceWords words = Words(bitmap);
    if (words.data == nullptr)
        return;
    cairo_surface_flush(bitmap.Surface());
    BlurPremultiplied(words.data, bitmap.Width(), bitmap.Height(), words.stride, radius);
    cairo_surface_mark_dirty(bitmap.Surface());
}

void BlurLayerOver(CVLBitmap& target, CVLBitmap& layer, int radius, const CLayerColour& colour)
{
    const CSurfaceWords dst = Words(target);
    const int width = layer.Width();
    const int height = layer.Height();
    const bool coverage = layer.PixelFormat() == CVLBitmap::Format::A8;
    if (dst.data == nullptr || !layer.IsValid() || (!coverage && layer.PixelFormat() != CVLBitmap::Format::Argb32) ||
        target.Width() != width || target.Height() != height)
        return;
    cairo_surface_flush(layer.Surface());
    auto* bytes = cairo_image_surface_get_data(layer.Surface());
    const std::ptrdiff_t stride = cairo_image_surface_get_stride(layer.Surface());
    const int size = coverage ? 1 : 4;
    const int reach = BlurReach(radius);
    int x0, y0, x1, y1;
    if (reach == 0)
        return;
    const bool inked =
        coverage ? InkBounds(bytes, width, height, stride, x0, y0, x1, y1)
                 : InkBounds(reinterpret_cast<const std::uint32_t*>(bytes), width, height, stride / 4, x0, y0, x1, y1);
    if (!inked) {
        ClearUsedPart(layer, bytes, stride, size, 0, 0, 0, 0);
        return;
    }
    const int inkX0 = x0, inkY0 = y0, inkX1 = x1, inkY1 = y1;
    x0 = std::max(0, x0 - reach);
    y0 = std::max(0, y0 - reach);
    x1 = std::min(width, x1 + reach);
    y1 = std::min(height, y1 + reach);
    cairo_surface_flush(target.Surface());
    if (coverage || colour.solid) {
        // One colour: only the coverage is blurred, the colour laid on at the result.
        if (coverage)
            ++coverageLayerRuns;
        const gfx::CCoverageSource source{coverage ? bytes : bytes + 3, stride, size};
        gfx::BlurCoverageOver(source, {x0, y0, x1, y1}, {inkX0, inkY0, inkX1, inkY1}, radius, dst.data, dst.stride,
                              {true, colour.colour, colour.spread});
    } else {
        const auto* src = reinterpret_cast<const std::uint32_t*>(bytes);
        BlurRegion<4>(src, int(stride / 4), x0, y0, x1, y1, radius,
                      [&](int y, int e0, int count, const Sample* values) {
                          std::uint32_t* row = dst.data + std::size_t(y0 + y) * dst.stride + x0 + e0 / 4;
                          for (int e = 0; e < count; e += 4) {
                              std::uint32_t pixel = 0;
                              for (int c = 0; c < 4; ++c)
                                  pixel |= std::uint32_t(ToByte(values[e + c])) << (8 * c);
                              if (pixel != 0)
                                  row[e / 4] = OverPixel(pixel, row[e / 4]);
                          }
                      });
    }
    cairo_surface_mark_dirty(target.Surface());
    ClearUsedPart(layer, bytes, stride, size, inkX0, inkY0, inkX1, inkY1);
}

std::uint64_t CoverageLayerRuns()
{
    return coverageLayerRuns.load();
}

std::shared_ptr<CVLBitmap> CreateLayer(int width, int height, CVLBitmap::Format format)
{
    // The thread's last layer of the format is used again when it is large enough and nobody
    // holds it any more; it needs clearing only when the blur did not clear it.
    const bool coverage = format == CVLBitmap::Format::A8;
    if (!coverage)
        format = CVLBitmap::Format::Argb32;
    CKeptLayer& keptLayer = KeptLayer(format);
    std::shared_ptr<std::vector<std::uint32_t>>& kept = keptLayer.words;
    const int stride = coverage ? (std::max(width, 0) + 3) / 4 * 4 : std::max(width, 0) * 4;
    const std::size_t words = std::size_t(stride / 4) * std::size_t(std::max(height, 0));
    if (!kept || kept.use_count() > 1 || kept->size() < words) {
        kept = std::make_shared<std::vector<std::uint32_t>>();
        keptLayer.clear = true;
    }
    try {
        if (kept->size() < words)
            kept->resize(words);  // zeros
    } catch (const std::bad_alloc&) {
        kept.reset();
        return CVLBitmap::Create(0, 0);
    }
    if (!keptLayer.clear)
        std::memset(kept->data(), 0, kept->size() * sizeof(std::uint32_t));
    keptLayer.clear = false;
    auto layer = CVLBitmap::Wrap(kept, reinterpret_cast<std::uint8_t*>(kept->data()), width, height, stride, format);
    if (kept->size() * sizeof(std::uint32_t) > kKeptBytes)
        kept.reset();  // the layer alone keeps it
    return layer;
}

namespace gfx {

CBlurPlan ReducedBlurPlan(int radius, int factor, int boxesFrom)
{
    return ReducedPlan(radius, factor, boxesFrom);
}

void BlurSamplePlane(BlurSample* plane, int w, int h, const CBlurPlan& plan, bool alone)
{
    BlurAlongRows<1>(
        plane, w, h, plan,
        [&](int y, Sample* side, int lanes, int g) {
            const Sample* row = plane + std::size_t(y) * w;
            for (int x = 0; x < w; ++x)
                side[std::size_t(x) * lanes + g] = row[x];
        },
        alone);
    BlurDownColumns(plane, w, h, plan, alone);
}

void CountReducedRun()
{
    ++reducedRuns;
}

}  // namespace gfx

}  // namespace vitrelle
