// SPDX-License-Identifier: MIT
// A colour painted through a coverage raster: worked out pixel by pixel on a plain canvas, byte
// for byte what cairo_mask_surface paints, and handed to cairo where the drawing is clipped.
#include "gfx/coverage_paint.h"
#include "gfx/handles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

constexpr int kCanvasW = 53;
constexpr int kCanvasH = 41;

// A canvas of premultiplied pixels of every kind: transparent, opaque, translucent.
gfx::SurfacePtr NoisyCanvas(std::mt19937& random)
{
    gfx::SurfacePtr canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvasW, kCanvasH));
    cairo_surface_flush(canvas.get());
    unsigned char* data = cairo_image_surface_get_data(canvas.get());
    const int stride = cairo_image_surface_get_stride(canvas.get());
    for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x) {
            const std::uint32_t kind = random() % 3;
            const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
            std::uint32_t p = a << 24;
            for (int shift = 0; shift < 24; shift += 8)
                p |= (a == 0 ? 0 : random() % (a + 1)) << shift;
            std::memcpy(data + y * stride + x * 4, &p, 4);
        }
    cairo_surface_mark_dirty(canvas.get());
    return canvas;
}

std::vector<std::uint8_t> Pixels(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    return {data, data + std::size_t(cairo_image_surface_get_stride(surface)) * kCanvasH};
}

struct PaintCase {
    std::uint32_t color;  // straight ARGB
    int x, y;             // the coverage's top-left on the canvas
    int width, height;
};

class CoveragePaintTest : public ::testing::TestWithParam<PaintCase> {};

// Coverage of runs of zeros, of full pixels and of everything between, partly off the canvas
// or not: the canvas afterwards is exactly cairo's, and the pixels were worked out here.
TEST_P(CoveragePaintTest, PaintsWhatCairoPaints)
{
    const PaintCase& c = GetParam();
    std::mt19937 random(7 + c.color);
    const int stride = c.width + 3;
    std::vector<std::uint8_t> coverage(std::size_t(stride) * std::size_t(c.height));
    for (std::size_t i = 0; i < coverage.size();) {
        // Runs long enough that whole blocks of sixteen pixels of each kind occur too.
        const std::size_t run = 1 + random() % 40;
        const std::uint32_t kind = random() % 3;
        for (std::size_t k = 0; k < run && i < coverage.size(); ++k, ++i)
            coverage[i] = kind == 0 ? 0 : kind == 1 ? 255 : std::uint8_t(random());
    }
    const gfx::SurfacePtr expected = NoisyCanvas(random);
    const gfx::SurfacePtr ours(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvasW, kCanvasH));
    {
        const std::vector<std::uint8_t> start = Pixels(expected.get());
        cairo_surface_flush(ours.get());
        std::memcpy(cairo_image_surface_get_data(ours.get()), start.data(), start.size());
        cairo_surface_mark_dirty(ours.get());
    }
    const auto source = [&](cairo_t* cr) {
        cairo_set_source_rgba(cr, ((c.color >> 16) & 0xFF) / 255.0, ((c.color >> 8) & 0xFF) / 255.0,
                              (c.color & 0xFF) / 255.0, (c.color >> 24) / 255.0);
    };
    {
        gfx::CairoPtr cr(cairo_create(expected.get()));
        source(cr.get());
        // Cairo takes rows of its own alignment only: the coverage's own stride is ours alone.
        const int aligned = cairo_format_stride_for_width(CAIRO_FORMAT_A8, c.width);
        std::vector<std::uint8_t> copy(std::size_t(aligned) * std::size_t(c.height));
        for (int y = 0; y < c.height; ++y)
            std::memcpy(copy.data() + y * aligned, coverage.data() + y * stride, std::size_t(c.width));
        gfx::SurfacePtr mask(
            cairo_image_surface_create_for_data(copy.data(), CAIRO_FORMAT_A8, c.width, c.height, aligned));
        cairo_mask_surface(cr.get(), mask.get(), c.x, c.y);
    }
    const std::uint64_t before = gfx::DirectCoveragePaints();
    {
        gfx::CairoPtr cr(cairo_create(ours.get()));
        source(cr.get());
        gfx::PaintThroughCoverage(cr.get(), coverage.data(), stride, c.width, c.height, c.x, c.y);
    }
    EXPECT_EQ(gfx::DirectCoveragePaints(), before + 1);
    EXPECT_EQ(Pixels(ours.get()), Pixels(expected.get()));
}

INSTANTIATE_TEST_SUITE_P(Colours, CoveragePaintTest,
                         ::testing::Values(PaintCase{0xFF2040D0, 3, 5, 40, 30}, PaintCase{0x80FF8000, -7, -4, 50, 30},
                                           PaintCase{0xC0123456, 20, 15, 60, 50}, PaintCase{0x01FFFFFF, 0, 0, 53, 41},
                                           PaintCase{0xFFFFFFFF, -60, 0, 50, 10}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Under a clip the coverage goes through cairo, which honours it.
TEST(CoveragePaintClipTest, AClippedDrawingGoesThroughCairo)
{
    std::vector<std::uint8_t> coverage(std::size_t(kCanvasW) * kCanvasH, 255);
    const gfx::SurfacePtr canvas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvasW, kCanvasH));
    const std::uint64_t before = gfx::DirectCoveragePaints();
    {
        gfx::CairoPtr cr(cairo_create(canvas.get()));
        cairo_rectangle(cr.get(), 10, 10, 5, 5);
        cairo_clip(cr.get());
        cairo_set_source_rgba(cr.get(), 1, 0, 0, 1);
        gfx::PaintThroughCoverage(cr.get(), coverage.data(), kCanvasW, kCanvasW, kCanvasH, 0, 0);
    }
    EXPECT_EQ(gfx::DirectCoveragePaints(), before);
    cairo_surface_flush(canvas.get());
    const unsigned char* data = cairo_image_surface_get_data(canvas.get());
    const int stride = cairo_image_surface_get_stride(canvas.get());
    std::uint32_t inside = 0;
    std::uint32_t outside = 0;
    std::memcpy(&inside, data + 12 * stride + 12 * 4, 4);
    std::memcpy(&outside, data + 20 * stride + 20 * 4, 4);
    EXPECT_EQ(inside, 0xFFFF0000u);
    EXPECT_EQ(outside, 0u);
}

}  // namespace
}  // namespace vitrelle
