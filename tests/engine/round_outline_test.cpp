// SPDX-License-Identifier: MIT
// Round outlines grown by the distance transform, against slow references: the nearest ink by
// brute force; the outline of real text against its exact geometry (the glyph outlines filled at
// nine times the resolution, each pixel's distance to them by brute force, coverage from it);
// and the graphics' own drawing against the coverage of the text it rasterises.
#include "gfx/distance.h"
#include "gfx/graphics.h"
#include "gfx/pixel_ink.h"
#include "render.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

// The nearest ink pixel by brute force, for rasters of a few kinds: scattered dots, none, one,
// a full raster and dense noise. Ties may pick different pixels: the squared distances must agree.
TEST(DistanceTransformTest, NearestInkMatchesBruteForce)
{
    struct Case {
        int width, height;
        double density;
    };
    const Case cases[] = {{1, 1, 1.0}, {7, 5, 0.0}, {9, 13, 0.02}, {40, 31, 0.005}, {33, 17, 0.3}, {16, 16, 1.0}};
    std::mt19937 random(20261218);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> ink(std::size_t(c.width) * std::size_t(c.height), 0);
        std::bernoulli_distribution inked(c.density);
        for (auto& a : ink)
            a = inked(random) ? std::uint8_t(1 + random() % 255) : 0;
        if (c.density > 0 && c.density < 0.01)
            ink[ink.size() / 2] = 255;  // at least one
        const gfx::CNearestInk nearest = gfx::NearestInk(ink, c.width, c.height);
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                long best = -1;
                for (int v = 0; v < c.height; ++v)
                    for (int u = 0; u < c.width; ++u)
                        if (ink[std::size_t(v) * std::size_t(c.width) + std::size_t(u)] != 0) {
                            const long d = long(u - x) * (u - x) + long(v - y) * (v - y);
                            best = best < 0 ? d : std::min(best, d);
                        }
                const std::size_t i = std::size_t(y) * std::size_t(c.width) + std::size_t(x);
                if (best < 0) {
                    EXPECT_EQ(nearest.x[i], -1) << label;
                    continue;
                }
                ASSERT_GE(nearest.x[i], 0) << label;
                const long dx = nearest.x[i] - x;
                const long dy = nearest.y[i] - y;
                EXPECT_NE(ink[std::size_t(nearest.y[i]) * std::size_t(c.width) + std::size_t(nearest.x[i])], 0)
                    << label;
                EXPECT_EQ(dx * dx + dy * dy, best) << label << " at " << x << "," << y;
            }
    }
}

// The ink inside a partly covered pixel, against the same region sampled finely: the part of
// the pixel's square (or of the lone dot's smaller one) on the kept side of the fitted edge
// covers the pixel's share, and the distance from points all around it, across the edge, past
// the chord's ends and inside, is the least distance to the samples.
TEST(PixelInkTest, DistanceMatchesTheInkSampledFinely)
{
    struct Case {
        const char* name;
        int width, height, x, y;
        std::vector<std::uint8_t> ink;
    };
    const Case cases[] = {
        {"edge across", 3, 3, 1, 1, {255, 128, 0, 255, 128, 0, 255, 128, 0}},
        {"edge down", 3, 3, 1, 1, {255, 255, 255, 64, 64, 64, 0, 0, 0}},
        {"corner thin", 3, 3, 1, 1, {255, 200, 40, 200, 40, 0, 40, 0, 0}},
        {"corner full", 3, 3, 1, 1, {255, 255, 250, 255, 220, 90, 250, 90, 0}},
        {"shallow", 3, 3, 1, 1, {255, 255, 200, 200, 100, 30, 30, 0, 0}},
        {"lone dot", 3, 3, 1, 1, {0, 0, 0, 0, 90, 0, 0, 0, 0}},
        {"raster's corner", 2, 2, 0, 0, {150, 60, 60, 0}},
    };
    constexpr int kSamples = 120;
    for (const Case& c : cases) {
        const gfx::pixel_ink::CPixelInk pixels(c.ink.data(), c.width, c.width, c.height, 1);
        const std::uint8_t a = pixels.At(c.x, c.y);
        const gfx::pixel_ink::CPixelPolygon polygon = pixels.Polygon(c.x, c.y, a);
        std::vector<std::pair<double, double>> inside;
        for (int v = 0; v < kSamples; ++v)
            for (int u = 0; u < kSamples; ++u) {
                const double sx = -0.5 + (u + 0.5) / kSamples;
                const double sy = -0.5 + (v + 0.5) / kSamples;
                if (std::fabs(sx) <= polygon.half && std::fabs(sy) <= polygon.half &&
                    sx * polygon.nx + sy * polygon.ny >= polygon.t)
                    inside.emplace_back(sx, sy);
            }
        EXPECT_NEAR(double(inside.size()) / (kSamples * kSamples), a / 255.0, 0.02) << c.name;
        std::vector<gfx::pixel_ink::CCachedPolygon> cache(4);
        for (double py = -2.2; py <= 2.2; py += 0.4)
            for (double px = -2.3; px <= 2.3; px += 0.35) {
                double best = std::numeric_limits<double>::infinity();
                for (const auto& [sx, sy] : inside)
                    best = std::min(best, std::hypot(px - sx, py - sy));
                const double d = std::sqrt(pixels.Distance2(c.x, c.y, px, py, 100.0, cache));
                // The samples lie in the region, and one lies within two cells of its every point.
                EXPECT_LE(d, best + 1e-9) << c.name << " from " << px << "," << py;
                EXPECT_GE(d, best - 2.0 / kSamples) << c.name << " from " << px << "," << py;
            }
    }
}

// A single fully inked pixel is a unit square: it grows into a square with round corners,
// clamp(reach + 0.5 - d) for the distance d from a pixel's centre to that square; a negative
// reach leaves the ink as it is.
TEST(DistanceTransformTest, OnePixelGrowsIntoARoundedSquare)
{
    constexpr int kSide = 41;
    std::vector<std::uint8_t> ink(kSide * kSide, 0);
    ink[20 * kSide + 20] = 255;
    for (const float reach : {0.0f, 3.0f, 12.5f}) {
        const std::vector<std::uint8_t> grown = gfx::GrowCoverage(ink, kSide, kSide, reach);
        ASSERT_EQ(grown.size(), ink.size());
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const double d =
                    std::hypot(std::max(std::abs(x - 20) - 0.5, 0.0), std::max(std::abs(y - 20) - 0.5, 0.0));
                // Never below the pixel's own ink.
                const double own = ink[std::size_t(y) * kSide + std::size_t(x)];
                const double expected = std::max(own, 255.0 * std::clamp(reach + 0.5 - d, 0.0, 1.0));
                EXPECT_NEAR(grown[std::size_t(y) * kSide + std::size_t(x)], expected, 0.51)
                    << "reach " << reach << " at " << x << "," << y;
            }
    }
    EXPECT_EQ(gfx::GrowCoverage(ink, kSide, kSide, -1.0f), ink);
}

// Real text as glyph outlines on a canvas, turned by `degrees`, with room for the outline.
class CTextPath {
public:
    CTextPath(const char* text, double degrees, int margin)
    {
        fontMap_ = pango_cairo_font_map_new();
        context_ = pango_font_map_create_context(fontMap_);
        layout_ = pango_layout_new(context_);
        PangoFontDescription* font = pango_font_description_from_string("IPAGothic 30px");
        pango_layout_set_font_description(layout_, font);
        pango_font_description_free(font);
        pango_layout_set_text(layout_, text, -1);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout_, nullptr, &logical);
        const double t = degrees * M_PI / 180.0;
        const double c = std::fabs(std::cos(t));
        const double s = std::fabs(std::sin(t));
        width = int(std::ceil(logical.width * c + logical.height * s)) + 2 * margin;
        height = int(std::ceil(logical.width * s + logical.height * c)) + 2 * margin;
        cairo_matrix_init_translate(&matrix_, width / 2.0 + 0.3, height / 2.0 + 0.2);
        cairo_matrix_rotate(&matrix_, t);
        cairo_matrix_translate(&matrix_, -logical.width / 2.0, -logical.height / 2.0);
    }
    ~CTextPath()
    {
        g_object_unref(layout_);
        g_object_unref(context_);
        g_object_unref(fontMap_);
    }
    CTextPath(const CTextPath&) = delete;
    CTextPath& operator=(const CTextPath&) = delete;

    // The outlines filled, antialiased (the coverage of each pixel) or not (whether its centre
    // is inside): one byte per pixel.
    std::vector<std::uint8_t> Fill(bool antialias) const
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_matrix(cr, &matrix_);
        cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        pango_cairo_layout_path(cr, layout_);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height));
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y)
            std::copy_n(data + std::size_t(y) * std::size_t(stride), width, out.begin() + std::ptrdiff_t(y) * width);
        cairo_surface_destroy(surface);
        return out;
    }

    // The outlines as straight segments within a thousandth of a pixel, in canvas pixels.
    struct CSegment {
        double x0, y0, x1, y1;
    };
    std::vector<CSegment> Segments() const
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        cairo_set_tolerance(cr, 0.001);
        cairo_set_matrix(cr, &matrix_);
        pango_cairo_layout_path(cr, layout_);
        cairo_identity_matrix(cr);
        cairo_path_t* path = cairo_copy_path_flat(cr);
        std::vector<CSegment> segments;
        double startX = 0, startY = 0, x = 0, y = 0;
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t* d = &path->data[i];
            switch (d->header.type) {
                case CAIRO_PATH_MOVE_TO:
                    startX = x = d[1].point.x;
                    startY = y = d[1].point.y;
                    break;
                case CAIRO_PATH_LINE_TO:
                    segments.push_back({x, y, d[1].point.x, d[1].point.y});
                    x = d[1].point.x;
                    y = d[1].point.y;
                    break;
                case CAIRO_PATH_CLOSE_PATH:
                    segments.push_back({x, y, startX, startY});
                    x = startX;
                    y = startY;
                    break;
                default:
                    break;
            }
        }
        cairo_path_destroy(path);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return segments;
    }

    int width = 0;
    int height = 0;

private:
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
    cairo_matrix_t matrix_;
};

// The reference outline: every pixel's distance d from its centre to the glyph outlines, by brute
// force over their segments (0 for a centre inside the ink), and the coverage clamp(reach + 0.5 -
// d, 0, 1), never below the pixel's own ink.
std::vector<double> ReferenceOutline(const CTextPath& text, const std::vector<std::uint8_t>& ink, double reach)
{
    const std::vector<CTextPath::CSegment> segments = text.Segments();
    const std::vector<std::uint8_t> inside = text.Fill(false);
    std::vector<double> coverage(ink.size(), 0.0);
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(text.width) + std::size_t(x);
            const double px = x + 0.5;
            const double py = y + 0.5;
            double best = inside[i] != 0 ? 0.0 : std::numeric_limits<double>::infinity();
            for (const auto& s : segments) {
                if (best == 0.0)
                    break;
                if (std::min(s.y0, s.y1) - py > best || py - std::max(s.y0, s.y1) > best ||
                    std::min(s.x0, s.x1) - px > best || px - std::max(s.x0, s.x1) > best)
                    continue;
                const double ex = s.x1 - s.x0;
                const double ey = s.y1 - s.y0;
                const double l2 = ex * ex + ey * ey;
                const double u = l2 > 0 ? std::clamp(((px - s.x0) * ex + (py - s.y0) * ey) / l2, 0.0, 1.0) : 0.0;
                best = std::min(best, std::hypot(px - s.x0 - u * ex, py - s.y0 - u * ey));
            }
            coverage[i] = std::max(ink[i] / 255.0, std::clamp(reach + 0.5 - best, 0.0, 1.0));
        }
    return coverage;
}

// Tiles wholly beyond the reach or wholly within it are decided without looking at their pixels:
// real text, turned, with room around it, gives both kinds once the width allows, and every
// pixel is as when each is looked at one by one. A lone dot in a large raster leaves most tiles.
TEST(DistanceTransformTest, WholeTilesMatchPixelByPixel)
{
    struct Case {
        float reach;
        double degrees;
        bool fills;  // whether some tile lies wholly within the reach
    };
    const Case cases[] = {{0.0f, 0, false}, {2.0f, 30, false}, {7.5f, 0, false}, {20.0f, 30, true}, {80.0f, 0, true}};
    for (const Case& c : cases) {
        const CTextPath text("あ Bo", c.degrees, int(c.reach) + 40);
        const std::vector<std::uint8_t> ink = text.Fill(true);
        gfx::CGrowStats stats;
        const std::vector<std::uint8_t> tiled = gfx::GrowCoverage(ink, text.width, text.height, c.reach, true, &stats);
        gfx::CGrowStats slowStats;
        const std::vector<std::uint8_t> slow =
            gfx::GrowCoverage(ink, text.width, text.height, c.reach, false, &slowStats);
        const std::string label = "reach " + std::to_string(c.reach);
        EXPECT_EQ(tiled, slow) << label;
        EXPECT_GT(stats.tilesLeft, 0) << label;
        EXPECT_EQ(stats.tilesFilled > 0, c.fills) << label;
        EXPECT_EQ(slowStats.tilesLeft + slowStats.tilesFilled, 0) << label;
    }
    constexpr int kSide = 200;
    std::vector<std::uint8_t> dot(kSide * kSide, 0);
    dot[77 * kSide + 120] = 200;
    gfx::CGrowStats stats;
    const std::vector<std::uint8_t> tiled = gfx::GrowCoverage(dot, kSide, kSide, 3.0f, true, &stats);
    EXPECT_EQ(tiled, gfx::GrowCoverage(dot, kSide, kSide, 3.0f, false));
    EXPECT_EQ(stats.tiles, 13 * 13);
    EXPECT_GE(stats.tilesLeft, stats.tiles - 4);
}

// Within the tiles it looks into, the transform decides whole runs of pixels from the nearest
// ink's column: every pixel within r - 1 of the nearest ink pixel (by centres) is filled, every
// one further than r + 1/2 + sqrt(1/2) keeps its own ink, and only those between are looked at
// one by one. Checked pixel by pixel against the nearest ink found independently.
TEST(DistanceTransformTest, RunsAgreeWithTheNearestInk)
{
    struct Case {
        float reach;
        double degrees;
    };
    const Case cases[] = {{0.0f, 0}, {0.5f, 10}, {2.0f, 30}, {7.5f, 0}, {20.0f, 30}, {80.0f, 0}};
    for (const Case& c : cases) {
        const CTextPath text("あ Bo", c.degrees, int(c.reach) + 6);
        const std::vector<std::uint8_t> ink = text.Fill(true);
        const gfx::CNearestInk nearest = gfx::NearestInk(ink, text.width, text.height);
        std::string label = "reach ";
        label += std::to_string(c.reach);
        for (const bool tiles : {true, false}) {
            gfx::CGrowStats stats;
            const std::vector<std::uint8_t> grown =
                gfx::GrowCoverage(ink, text.width, text.height, c.reach, tiles, &stats);
            const double inner = c.reach >= 1 ? std::pow(c.reach - 1.0, 2) : -1.0;
            const double outer = std::pow(c.reach + 0.5 + std::sqrt(0.5), 2);
            std::int64_t between = 0;
            int wrong = 0;
            for (int y = 0; y < text.height; ++y)
                for (int x = 0; x < text.width; ++x) {
                    const std::size_t i = std::size_t(y) * std::size_t(text.width) + std::size_t(x);
                    const double d2 = std::pow(nearest.x[i] - x, 2) + std::pow(nearest.y[i] - y, 2);
                    if (d2 <= inner)
                        wrong += grown[i] != 255;
                    else if (d2 >= outer)
                        wrong += grown[i] != ink[i];
                    else
                        ++between;
                }
            EXPECT_EQ(wrong, 0) << label;
            EXPECT_GT(stats.pixelsInRuns, 0) << label;
            // Tiles decided whole hold no pixel between the bounds: all of those were looked at.
            EXPECT_EQ(stats.pixelsLookedAt, between) << label << (tiles ? " tiles" : " no tiles");
        }
    }
}

struct GeometryCase {
    float reach;
    double degrees;
};

class RoundOutlineGeometryTest : public ::testing::TestWithParam<GeometryCase> {
protected:
    static void TearDownTestSuite()
    {
        std::cout << "round outline against the exact distance: largest difference " << worst_
                  << " of 255, largest mean over the outline's edge " << worstMean_ << "\n";
    }
    static inline int worst_ = 0;
    static inline double worstMean_ = 0;
};

// The ink inside each pixel is only known by its coverage: near a sharp corner of a glyph the
// straight edge fitted across the gradient misplaces the corner by up to about a third of a
// pixel (96 of 255 at most), while over the whole edge of the outline the difference averages
// below a sixteenth of a pixel (16 of 255).
TEST_P(RoundOutlineGeometryTest, EveryPixelMatchesTheExactDistance)
{
    const GeometryCase& c = GetParam();
    const CTextPath text("あ Bo", c.degrees, int(c.reach) + 4);
    const std::vector<std::uint8_t> ink = text.Fill(true);
    const std::vector<std::uint8_t> fast = gfx::GrowCoverage(ink, text.width, text.height, c.reach);
    const std::vector<double> exact = ReferenceOutline(text, ink, c.reach);
    ASSERT_EQ(fast.size(), exact.size());
    int worst = 0;
    int worstX = 0, worstY = 0;
    double sum = 0;
    int edgePixels = 0;
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(text.width) + std::size_t(x);
            const double expected = exact[i] * 255.0;
            const int apart = int(std::lround(std::fabs(fast[i] - expected)));
            if (apart > worst) {
                worst = apart;
                worstX = x;
                worstY = y;
            }
            if (exact[i] > 0 && exact[i] < 1) {
                sum += std::fabs(fast[i] - expected);
                ++edgePixels;
            }
        }
    ASSERT_GT(edgePixels, 0);
    const double mean = sum / edgePixels;
    worst_ = std::max(worst_, worst);
    worstMean_ = std::max(worstMean_, mean);
    EXPECT_LE(worst, 96) << "at " << worstX << "," << worstY;
    EXPECT_LE(mean, 16.0);
}

INSTANTIATE_TEST_SUITE_P(Widths, RoundOutlineGeometryTest,
                         ::testing::Values(GeometryCase{2, 0}, GeometryCase{20, 0}, GeometryCase{80, 0},
                                           GeometryCase{2, 30}, GeometryCase{20, 30}, GeometryCase{80, 30}),
                         [](const auto& info) {
                             // Appended one by one: GCC 12 warns wrongly about "W" + std::string.
                             std::string name = "W";
                             name += std::to_string(int(info.param.reach));
                             name += "Turn";
                             name += std::to_string(int(info.param.degrees));
                             return name;
                         });

}  // namespace
}  // namespace vitrelle
