// SPDX-License-Identifier: MIT
#include "gfx/coverage_paint.h"

#include "gfx/handles.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace vitrelle::gfx {

namespace {

std::atomic<std::uint64_t> directPaints{0};

// Each channel of the premultiplied pixel p scaled by m / 255.
std::uint32_t Scale(std::uint32_t p, std::uint32_t m)
{
    // Two channels at a time, as the compositor does: the same rounding per channel.
    std::uint32_t rb = (p & 0x00FF00FF) * m + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    std::uint32_t ag = ((p >> 8) & 0x00FF00FF) * m + 0x00800080;
    ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
    return rb | ag;
}

// Saturating sum per channel, two channels at a time.
std::uint32_t Add(std::uint32_t a, std::uint32_t b)
{
    const auto pair = [](std::uint32_t x, std::uint32_t y) {
        std::uint32_t t = x + y;
        t |= 0x10000100 - ((t >> 8) & 0x00010001);
        return t & 0x00FF00FF;
    };
    return pair(a & 0x00FF00FF, b & 0x00FF00FF) | (pair((a >> 8) & 0x00FF00FF, (b >> 8) & 0x00FF00FF) << 8);
}

void Paint(cairo_t* cr, const std::uint8_t* coverage, std::ptrdiff_t stride, int width, int height, int x, int y);

// The premultiplied pixel cairo composites for the solid source of `cr`: painted onto one pixel.
bool SourcePixel(cairo_t* cr, std::uint32_t& pixel)
{
    cairo_pattern_t* source = cairo_get_source(cr);
    if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SOLID)
        return false;
    SurfacePtr one(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    CairoPtr ocr(cairo_create(one.get()));
    cairo_set_operator(ocr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source(ocr.get(), source);
    cairo_paint(ocr.get());
    cairo_surface_flush(one.get());
    if (cairo_status(ocr.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    std::memcpy(&pixel, cairo_image_surface_get_data(one.get()), sizeof pixel);
    return true;
}

}  // namespace

void PaintThroughCoverage(cairo_t* cr, const std::uint8_t* coverage, std::ptrdiff_t stride, int width, int height,
                          int x, int y)
{
    if (width <= 0 || height <= 0)
        return;
    // Device pixels: the clip is asked for in them too.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    Paint(cr, coverage, stride, width, height, x, y);
    cairo_restore(cr);
}

namespace {

void Paint(cairo_t* cr, const std::uint8_t* coverage, std::ptrdiff_t stride, int width, int height, int x, int y)
{
    cairo_surface_t* target = cairo_get_group_target(cr);
    double dx = 0;
    double dy = 0;
    cairo_surface_get_device_offset(target, &dx, &dy);
    std::uint32_t source = 0;
    const bool direct = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
                        cairo_image_surface_get_format(target) == CAIRO_FORMAT_ARGB32 && dx == 0 && dy == 0 &&
                        cairo_get_operator(cr) == CAIRO_OPERATOR_OVER && SourcePixel(cr, source);
    const int canvasW = direct ? cairo_image_surface_get_width(target) : 0;
    const int canvasH = direct ? cairo_image_surface_get_height(target) : 0;
    // No clip at all reads as a clip cairo cannot list, reaching over the whole canvas; a
    // rectangle over the whole canvas is none either.
    bool unclipped = false;
    if (direct) {
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
        if (clip->status == CAIRO_STATUS_SUCCESS)
            unclipped = clip->num_rectangles == 1 && clip->rectangles[0].x <= 0 && clip->rectangles[0].y <= 0 &&
                        clip->rectangles[0].x + clip->rectangles[0].width >= canvasW &&
                        clip->rectangles[0].y + clip->rectangles[0].height >= canvasH;
        else if (clip->status == CAIRO_STATUS_CLIP_NOT_REPRESENTABLE) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
            unclipped = x0 <= 0 && y0 <= 0 && x1 >= canvasW && y1 >= canvasH && cairo_in_clip(cr, 0.5, 0.5) &&
                        cairo_in_clip(cr, canvasW - 0.5, 0.5) && cairo_in_clip(cr, 0.5, canvasH - 0.5) &&
                        cairo_in_clip(cr, canvasW - 0.5, canvasH - 0.5);
        }
        cairo_rectangle_list_destroy(clip);
    }
    if (!direct || !unclipped) {
        // Cairo takes rows of its own alignment only.
        const int aligned = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
        std::vector<std::uint8_t> copy;
        if (stride != aligned) {
            copy.resize(std::size_t(aligned) * std::size_t(height));
            for (int row = 0; row < height; ++row)
                std::memcpy(copy.data() + std::ptrdiff_t(row) * aligned, coverage + std::ptrdiff_t(row) * stride,
                            std::size_t(width));
        }
        SurfacePtr mask(cairo_image_surface_create_for_data(
            copy.empty() ? const_cast<std::uint8_t*>(coverage) : copy.data(), CAIRO_FORMAT_A8, width, height, aligned));
        cairo_mask_surface(cr, mask.get(), x, y);
        return;
    }
    directPaints.fetch_add(1, std::memory_order_relaxed);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const std::ptrdiff_t canvasStride = cairo_image_surface_get_stride(target);
    const int left = std::max(x, 0);
    const int right = std::min(x + width, canvasW);
    const int top = std::max(y, 0);
    const int bottom = std::min(y + height, canvasH);
    const bool opaque = (source >> 24) == 0xFF;
    for (int row = top; row < bottom; ++row) {
        const std::uint8_t* m = coverage + std::ptrdiff_t(row - y) * stride - x;
        std::uint32_t* out = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(row) * canvasStride);
        for (int u = left; u < right;) {
            // Nothing to do under eight bytes of no coverage at once.
            if (u + 8 <= right) {
                std::uint64_t eight = 0;
                std::memcpy(&eight, m + u, 8);
                if (eight == 0) {
                    u += 8;
                    continue;
                }
            }
            const std::uint32_t a = m[u];
            if (a == 0) {
                ++u;
                continue;
            }
            if (a == 0xFF && opaque) {
                int end = u + 1;
                // Eight bytes of full coverage at a time, then the rest one by one.
                for (std::uint64_t eight = 0; end + 8 <= right; end += 8) {
                    std::memcpy(&eight, m + end, 8);
                    if (eight != ~std::uint64_t(0))
                        break;
                }
                while (end < right && m[end] == 0xFF)
                    ++end;
                std::fill(out + u, out + end, source);
                u = end;
                continue;
            }
            const std::uint32_t s = Scale(source, a);
            out[u] = Add(s, Scale(out[u], 0xFF - (s >> 24)));
            ++u;
        }
    }
    cairo_surface_mark_dirty_rectangle(target, left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

}  // namespace

std::uint64_t DirectCoveragePaints()
{
    return directPaints.load(std::memory_order_relaxed);
}

}  // namespace vitrelle::gfx
