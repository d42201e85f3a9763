// SPDX-License-Identifier: MIT
#include "gfx/blur.h"

#include "gfx/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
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

template <typename T>
T* Scratch(std::vector<T>& buffer, std::size_t count)
{
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer.data();
}

template <typename T>
void Release(std::vector<T>& buffer)
{
    if (buffer.capacity() * sizeof(T) > kKeptBytes)
        std::vector<T>().swap(buffer);
}

// One box of half-width r down `rows` rows of `count` samples each (rows `count` apart).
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

// The smallest rectangle holding every pixel that is not fully transparent; false when none is.
bool InkBounds(const std::uint32_t* pixels, int width, int height, int stride, int& x0, int& y0, int& x1, int& y1)
{
    x0 = width;
    x1 = 0;
    y0 = height;
    y1 = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + std::size_t(y) * stride;
        int first = 0;
        while (first < width && row[first] == 0)
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (row[last] == 0)
            --last;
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
CBlurPlan PlanForSigma(double sigma, int half)
{
    CBlurPlan plan;
    if (half < kBoxBlurFrom) {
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
CBlurPlan ReducedPlan(int radius, int factor)
{
    const double sigma = radius / 3.0;
    const double added = (double(factor) * factor - 1) / 12.0 + double(factor) * factor / 6.0;
    const double lowSigma = std::sqrt(std::max(sigma * sigma - added, 1.0)) / factor;
    return PlanForSigma(lowSigma, int(std::ceil(3 * lowSigma)));
}

// The passes along the rows of a plane of `h` rows of `w` pixels, C samples each, rows `w * C`
// apart: a group of rows is turned on its side by `load(y, side, lanes, g)` (which puts row y's
// samples of pixel x at side[x * lanes + g * C + c]), so that the passes run down it with all its
// rows side by side (as down the columns below), and turned back into the plane.
template <int C, typename Load>
void BlurAlongRows(Sample* plane, int w, int h, const CBlurPlan& plan, const Load& load)
{
    const int rowSamples = w * C;
    constexpr int kGroupRows = 32 / C;
    constexpr int kLanes = kGroupRows * C;
    const int groups = (h + kGroupRows - 1) / kGroupRows;
    ForRowBands(0, groups, w * kGroupRows, [&](int firstGroup, int endGroup) {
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
        Release(sideBuffer);
    });
}

// The passes down the columns of a plane of `h` rows of `rowSamples` samples, a band of samples
// at a time.
void BlurDownColumns(Sample* plane, int rowSamples, int h, const CBlurPlan& plan)
{
    const int bands = (rowSamples + kBandSamples - 1) / kBandSamples;
    ParallelFor(bands, [&](int band) {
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
        Release(bandBuffer);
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
    Release(lowBuffer);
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
    Release(planeBuffer);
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
    Release(planeBuffer);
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

// The premultiplied pixel of `full` (premultiplied) at `coverage` of 255.
std::uint32_t AtCoverage(std::uint32_t full, std::uint32_t coverage)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((full >> shift) & 0xff) * coverage + 127) / 255) << shift;
    return out;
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

// The memory of the thread's last layer, and whether every word of it is known to be 0 (the
// blur cleared what was drawn): then it is handed out again without clearing.
struct CKeptLayer {
    std::shared_ptr<std::vector<std::uint32_t>> words;
    bool clear = false;
};
thread_local CKeptLayer keptLayer;

// Clears the rectangle (x0, y0)-(x1, y1) of `layer`, which holds all its ink, and notes when
// that leaves the thread's kept memory all transparent.
void ClearUsedPart(CVLBitmap& layer, std::uint32_t* data, int stride, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        std::memset(data + std::size_t(y) * stride + x0, 0, sizeof(std::uint32_t) * std::size_t(x1 - x0));
    cairo_surface_mark_dirty(layer.Surface());
    if (keptLayer.words && keptLayer.words->data() == data)
        keptLayer.clear = true;
}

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
    const CSurfaceWords src = Words(layer);
    const int width = layer.Width();
    const int height = layer.Height();
    if (dst.data == nullptr || src.data == nullptr || target.Width() != width || target.Height() != height)
        return;
    cairo_surface_flush(layer.Surface());
    const int reach = BlurReach(radius);
    int x0, y0, x1, y1;
    if (reach == 0)
        return;
    if (!InkBounds(src.data, width, height, src.stride, x0, y0, x1, y1)) {
        ClearUsedPart(layer, src.data, src.stride, 0, 0, 0, 0);
        return;
    }
    const int inkX0 = x0, inkY0 = y0, inkX1 = x1, inkY1 = y1;
    x0 = std::max(0, x0 - reach);
    y0 = std::max(0, y0 - reach);
    x1 = std::min(width, x1 + reach);
    y1 = std::min(height, y1 + reach);
    cairo_surface_flush(target.Surface());
    if (colour.solid) {
        // The pixel for each blurred coverage, spread or not, by the sample rounded to eight bits
        // (256 stands for 255 too).
        const std::uint32_t full = Premultiply(colour.colour);
        std::array<std::uint32_t, 257> pixelOf{};
        for (std::uint32_t coverage = 0; coverage < 257; ++coverage) {
            const std::uint32_t c = std::min<std::uint32_t>(255, colour.spread ? 2 * coverage : coverage);
            pixelOf[coverage] = AtCoverage(full, c);
        }
        BlurRegion<1>(src.data, src.stride, x0, y0, x1, y1, radius,
                      [&](int y, int e0, int count, const Sample* values) {
                          std::uint32_t* row = dst.data + std::size_t(y0 + y) * dst.stride + x0 + e0;
                          // Eight pixels at a time: none to draw, or all on transparent pixels
                          // (as under most of a shadow), or one by one.
                          constexpr int kRun = 8;
                          int e = 0;
                          for (; e + kRun <= count; e += kRun) {
                              std::uint32_t drawn = 0;
                              std::uint32_t under = 0;
                              for (int k = 0; k < kRun; ++k) {
                                  drawn |= pixelOf[(values[e + k] + 128u) >> 8];
                                  under |= row[e + k];
                              }
                              if (drawn == 0)
                                  continue;
                              if (under == 0) {
                                  for (int k = 0; k < kRun; ++k)
                                      row[e + k] = pixelOf[(values[e + k] + 128u) >> 8];
                                  continue;
                              }
                              for (int k = 0; k < kRun; ++k)
                                  if (const std::uint32_t pixel = pixelOf[(values[e + k] + 128u) >> 8]; pixel != 0)
                                      row[e + k] = OverPixel(pixel, row[e + k]);
                          }
                          for (; e < count; ++e)
                              if (const std::uint32_t pixel = pixelOf[(values[e] + 128u) >> 8]; pixel != 0)
                                  row[e] = OverPixel(pixel, row[e]);
                      });
    } else {
        BlurRegion<4>(src.data, src.stride, x0, y0, x1, y1, radius,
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
    ClearUsedPart(layer, src.data, src.stride, inkX0, inkY0, inkX1, inkY1);
}

std::shared_ptr<CVLBitmap> CreateLayer(int width, int height)
{
    // The thread's last layer is used again when it is large enough and nobody holds it any more;
    // it needs clearing only when the blur did not clear it.
    std::shared_ptr<std::vector<std::uint32_t>>& kept = keptLayer.words;
    const std::size_t words = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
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
    auto layer = CVLBitmap::Wrap(kept, reinterpret_cast<std::uint8_t*>(kept->data()), width, height, width * 4,
                                 CVLBitmap::Format::Argb32);
    if (kept->size() * sizeof(std::uint32_t) > kKeptBytes)
        kept.reset();  // the layer alone keeps it
    return layer;
}

}  // namespace vitrelle
