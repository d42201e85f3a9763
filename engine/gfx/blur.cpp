// SPDX-License-Identifier: MIT
#include "gfx/blur.h"

#include "gfx/parallel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vitrelle {

namespace {

// Four channels of a pixel, each kept with eight bits below the pixel's own.
using Sample = std::uint16_t;
constexpr int kChannels = 4;
// How many samples (32 pixels' worth) one column band carries through the vertical boxes; its
// buffers stay in the cache.
constexpr int kBandSamples = 128;

// One box of half-width r along a line of n pixels; beyond the ends the line is 0. Sums of up to 2r + 1 samples of at
// most 65280 fit an int32 for every radius a record allows.
void BoxLine(const Sample* in, Sample* out, int n, int r)
{
    const float inv = 1.0f / float(2 * r + 1);
    std::int32_t s[kChannels] = {};
    for (int x = 0; x <= std::min(r, n - 1); ++x)
        for (int c = 0; c < kChannels; ++c)
            s[c] += in[x * kChannels + c];
    for (int x = 0; x < n; ++x) {
        for (int c = 0; c < kChannels; ++c)
            out[x * kChannels + c] = Sample(float(s[c]) * inv + 0.5f);
        if (const int add = x + r + 1; add < n)
            for (int c = 0; c < kChannels; ++c)
                s[c] += in[add * kChannels + c];
        if (const int sub = x - r; sub >= 0)
            for (int c = 0; c < kChannels; ++c)
                s[c] -= in[sub * kChannels + c];
    }
}

// The Gaussian along a line of n pixels, as BoxLine.
void KernelLine(const Sample* in, Sample* out, int n, const std::vector<float>& k)
{
    const int half = int(k.size()) - 1;
    for (int x = 0; x < n; ++x) {
        float s[kChannels] = {};
        for (int i = std::max(-half, -x); i <= std::min(half, n - 1 - x); ++i) {
            const float w = k[std::size_t(std::abs(i))];
            for (int c = 0; c < kChannels; ++c)
                s[c] += w * float(in[(x + i) * kChannels + c]);
        }
        for (int c = 0; c < kChannels; ++c)
            out[x * kChannels + c] = Sample(std::min(s[c] + 0.5f, 65535.0f));
    }
}

// The Gaussian down `rows` rows of `count` samples each, as BoxColumns.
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

}  // namespace

CBlurPlan BlurPlanForRadius(int radius)
{
    CBlurPlan plan;
    if (radius <= 0)
        return plan;
    const double sigma = radius / 3.0;
    if (radius < kBoxBlurFrom) {
        double total = 0;
        for (int i = 0; i <= radius; ++i) {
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

int BlurReach(int radius)
{
    return BlurPlanForRadius(radius).Reach();
}

void BlurPremultiplied(std::uint32_t* pixels, int width, int height, int stride, int radius)
{
    const CBlurPlan plan = BlurPlanForRadius(radius);
    const int reach = plan.Reach();
    int x0, y0, x1, y1;
    if (reach == 0 || width <= 0 || height <= 0 || !InkBounds(pixels, width, height, stride, x0, y0, x1, y1))
        return;
    // Only the ink and as far as the blur reaches around it change.
    x0 = std::max(0, x0 - reach);
    y0 = std::max(0, y0 - reach);
    x1 = std::min(width, x1 + reach);
    y1 = std::min(height, y1 + reach);
    const int w = x1 - x0;
    const int h = y1 - y0;
    const int rowSamples = w * kChannels;
    std::vector<Sample> plane(std::size_t(w) * h * kChannels);

    // Along the rows, each row through its three boxes while it is in the cache.
    ForRowBands(0, h, w, [&](int first, int end) {
        std::vector<Sample> a(static_cast<std::size_t>(rowSamples));
        std::vector<Sample> b(static_cast<std::size_t>(rowSamples));
        for (int y = first; y < end; ++y) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels + std::size_t(y0 + y) * stride + x0);
            for (int i = 0; i < rowSamples; ++i)
                a[std::size_t(i)] = Sample(bytes[i] << 8);
            Sample* out = plane.data() + std::size_t(y) * rowSamples;
            if (!plan.kernel.empty()) {
                KernelLine(a.data(), out, w, plan.kernel);
                continue;
            }
            BoxLine(a.data(), b.data(), w, plan.boxes[0]);
            BoxLine(b.data(), a.data(), w, plan.boxes[1]);
            BoxLine(a.data(), out, w, plan.boxes[2]);
        }
    });

    // Down the columns, a band of columns at a time through the three boxes, then back into the
    // pixels rounded to eight bits.
    const int bands = (rowSamples + kBandSamples - 1) / kBandSamples;
    ParallelFor(bands, [&](int band) {
        const int e0 = band * kBandSamples;
        const int count = std::min(kBandSamples, rowSamples - e0);
        std::vector<Sample> a(std::size_t(count) * h);
        std::vector<Sample> b(std::size_t(count) * h);
        for (int y = 0; y < h; ++y)
            std::copy_n(plane.data() + std::size_t(y) * rowSamples + e0, count, a.data() + std::size_t(y) * count);
        if (plan.kernel.empty()) {
            std::vector<std::int32_t> sums(static_cast<std::size_t>(count));
            BoxColumns(a.data(), b.data(), h, count, plan.boxes[0], sums.data());
            BoxColumns(b.data(), a.data(), h, count, plan.boxes[1], sums.data());
            BoxColumns(a.data(), b.data(), h, count, plan.boxes[2], sums.data());
        } else {
            std::vector<float> sums(static_cast<std::size_t>(count));
            KernelColumns(a.data(), b.data(), h, count, plan.kernel, sums.data());
        }
        for (int y = 0; y < h; ++y) {
            auto* bytes = reinterpret_cast<std::uint8_t*>(pixels + std::size_t(y0 + y) * stride + x0) + e0;
            const Sample* row = b.data() + std::size_t(y) * count;
            for (int e = 0; e < count; ++e)
                bytes[e] = std::uint8_t(std::min(255, (row[e] + 128) >> 8));
        }
    });
}

void BlurBitmap(CVLBitmap& bitmap, int radius)
{
    cairo_surface_t* surface = bitmap.Surface();
    if (surface == nullptr || bitmap.PixelFormat() != CVLBitmap::Format::Argb32)
        return;
    cairo_surface_flush(surface);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    BlurPremultiplied(data, bitmap.Width(), bitmap.Height(), stride, radius);
    cairo_surface_mark_dirty(surface);
}

void CompositeOver(CVLBitmap& target, const CVLBitmap& layer)
{
    if (target.Surface() == nullptr || layer.Surface() == nullptr)
        return;
    cairo_t* cr = cairo_create(target.Surface());
    cairo_set_source_surface(cr, layer.Surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target.Surface());
}

void SpreadGlow(CVLBitmap& layer, ARGB color)
{
    cairo_surface_t* surface = layer.Surface();
    if (surface == nullptr || layer.PixelFormat() != CVLBitmap::Format::Argb32)
        return;
    cairo_surface_flush(surface);
    const std::uint32_t full = Premultiply(color);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = layer.Width();
    ForRowBands(0, layer.Height(), width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t coverage = std::min<std::uint32_t>(255, 2 * (row[x] >> 24));
                std::uint32_t spread = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    spread |= ((((full >> shift) & 0xff) * coverage + 127) / 255) << shift;
                row[x] = spread;
            }
        }
    });
    cairo_surface_mark_dirty(surface);
}

}  // namespace vitrelle
