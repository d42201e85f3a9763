// SPDX-License-Identifier: MIT
#include "gfx/line_raster.h"

#include "gfx/colour_glyphs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vitrelle::gfx {

namespace {

// to[u] = the alpha byte of from[u] for n pixels.
void TakeAlpha(const std::uint32_t* from, std::uint8_t* to, int n)
{
    int u = 0;
#if defined(__SSE2__)
    for (; u + 16 <= n; u += 16) {
        const auto alpha = [&](int i) {
            return _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + u + i)), 24);
        };
        const __m128i low = _mm_packs_epi32(alpha(0), alpha(4));
        const __m128i high = _mm_packs_epi32(alpha(8), alpha(12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + u), _mm_packus_epi16(low, high));
    }
#endif
    for (; u < n; ++u)
        to[u] = std::uint8_t(from[u] >> 24);
}

}  // namespace

bool InkBox(const PangoRectangle& ink, const cairo_matrix_t& placed, int margin, CDeviceBox& box)
{
    double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double hi[2] = {-lo[0], -lo[1]};
    for (int corner = 0; corner < 4; ++corner) {
        double x = double(ink.x + ((corner & 1) ? ink.width : 0)) / PANGO_SCALE;
        double y = double(ink.y + ((corner & 2) ? ink.height : 0)) / PANGO_SCALE;
        cairo_matrix_transform_point(&placed, &x, &y);
        lo[0] = std::min(lo[0], x);
        lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x);
        hi[1] = std::max(hi[1], y);
    }
    if (!(std::isfinite(lo[0]) && std::isfinite(lo[1]) && std::isfinite(hi[0]) && std::isfinite(hi[1])) ||
        hi[0] - lo[0] > 1e7 || hi[1] - lo[1] > 1e7)
        return false;
    box = {int(std::floor(lo[0])) - margin, int(std::floor(lo[1])) - margin, int(std::ceil(hi[0])) + margin,
           int(std::ceil(hi[1])) + margin};
    return true;
}

SurfacePtr RasteriseLine(PangoLayout* layout, const PangoRectangle& ink, const cairo_matrix_t& placed,
                         const CDeviceBox& box, bool subpixel, bool shape)
{
    // Opaque white over nothing leaves each channel's coverage in that channel (subpixel text has
    // one per colour). Colour glyphs would leave their colours there: a line with them is drawn
    // through its shape, as DrawString draws a line in one colour, so that every channel holds
    // the alpha. Greyscale antialiasing gives every channel the same coverage: one byte a pixel
    // keeps it, a quarter of the memory, drawn in 32-bit strips where it can be (glyphs drawn
    // onto one byte a pixel take a much slower path in the compositor) and taken from them strip
    // by strip.
    const int bw = box.Width();
    const int bh = box.Height();
    SurfacePtr coverage(cairo_image_surface_create(subpixel ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_A8, bw, bh));
    if (cairo_surface_status(coverage.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Draws the line into `surface`, whose top-left is raster pixel (0, top).
    const auto rasterise = [&](cairo_surface_t* surface, int top) {
        CairoPtr mcr(cairo_create(surface));
        cairo_matrix_t toMask;
        cairo_matrix_init_translate(&toMask, -box.x0, -box.y0 - top);
        cairo_matrix_t matrix;
        cairo_matrix_multiply(&matrix, &placed, &toMask);
        cairo_set_matrix(mcr.get(), &matrix);
        cairo_move_to(mcr.get(), 0, 0);
        cairo_set_source_rgba(mcr.get(), 1, 1, 1, 1);
        if (shape)
            ShowLayoutShape(mcr.get(), layout, ink);
        else
            pango_cairo_show_layout(mcr.get(), layout);
    };
    // Lines turned a quarter or three quarters lost glyphs in strips, so they are drawn onto
    // the bytes directly.
    if (subpixel || placed.xy != 0 || placed.yx != 0) {
        rasterise(coverage.get(), 0);
    } else {
        // Every strip draws the whole line clipped to it: a line of modest size goes in one,
        // and a tall one in strips of about a megabyte.
        const int kStripRows = std::clamp((1 << 18) / std::max(bw, 1), 64, std::max(bh, 64));
        SurfacePtr strip(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bw, std::min(kStripRows, bh)));
        if (cairo_surface_status(strip.get()) != CAIRO_STATUS_SUCCESS)
            return nullptr;
        unsigned char* stripData = cairo_image_surface_get_data(strip.get());
        const std::size_t stripStride = std::size_t(cairo_image_surface_get_stride(strip.get()));
        cairo_surface_flush(coverage.get());
        unsigned char* bytes = cairo_image_surface_get_data(coverage.get());
        const std::size_t bytesStride = std::size_t(cairo_image_surface_get_stride(coverage.get()));
        for (int top = 0; top < bh; top += kStripRows) {
            const int rows = std::min(kStripRows, bh - top);
            if (top > 0) {
                cairo_surface_flush(strip.get());
                std::fill_n(stripData, stripStride * std::size_t(rows), 0);
                cairo_surface_mark_dirty(strip.get());
            }
            rasterise(strip.get(), top);
            cairo_surface_flush(strip.get());
            for (int r = 0; r < rows; ++r)
                TakeAlpha(reinterpret_cast<const std::uint32_t*>(stripData + std::size_t(r) * stripStride),
                          bytes + std::size_t(top + r) * bytesStride, bw);
        }
        cairo_surface_mark_dirty(coverage.get());
    }
    cairo_surface_flush(coverage.get());
    return coverage;
}

}  // namespace vitrelle::gfx
