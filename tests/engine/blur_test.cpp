// SPDX-License-Identifier: MIT
// The fast blur against slow references on rendered text: the same three boxes (or the same cut
// off Gaussian for small radii) summed directly in double precision (every channel within 1 of
// it), and a true Gaussian of sigma R / 3 (within kGaussianTolerance). Wide blurs, which run at a
// lower resolution, are held to the true Gaussian alone. The blur keeps premultiplied pixels valid
// and the total alpha.
#include "gfx/blur.h"
#include "gfx/graphics.h"
#include "gfx/parallel.h"
#include "render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

namespace vitrelle {
namespace {

constexpr int kChannels = 4;
// Three boxes approximate the Gaussian's shape to within a few per cent of its peak.
constexpr int kGaussianTolerance = 6;

struct CPlanes {
    int width = 0;
    int height = 0;
    std::vector<double> values;  // width x height x 4 channels
    double& At(int x, int y, int c) { return values[(std::size_t(y) * width + x) * kChannels + c]; }
};

CPlanes ToPlanes(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    CPlanes p{width, height, std::vector<double>(pixels.size() * kChannels)};
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < kChannels; ++c)
            p.values[i * kChannels + c] = double((pixels[i] >> (8 * c)) & 0xff);
    return p;
}

// Convolves the rows, then the columns, with `kernel` (centred), zero beyond the edges.
CPlanes Convolve(const CPlanes& in, const std::vector<double>& kernel)
{
    const int half = int(kernel.size() / 2);
    CPlanes rows{in.width, in.height, std::vector<double>(in.values.size())};
    CPlanes out{in.width, in.height, std::vector<double>(in.values.size())};
    auto at = [](const CPlanes& p, int x, int y, int c) {
        return p.values[(std::size_t(y) * p.width + x) * kChannels + c];
    };
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < kChannels; ++c) {
                double s = 0;
                for (int k = -half; k <= half; ++k)
                    if (x + k >= 0 && x + k < in.width)
                        s += kernel[std::size_t(k + half)] * at(in, x + k, y, c);
                rows.At(x, y, c) = s;
            }
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < kChannels; ++c) {
                double s = 0;
                for (int k = -half; k <= half; ++k)
                    if (y + k >= 0 && y + k < in.height)
                        s += kernel[std::size_t(k + half)] * at(rows, x, y + k, c);
                out.At(x, y, c) = s;
            }
    return out;
}

std::vector<double> Box(int r)
{
    return std::vector<double>(std::size_t(2 * r + 1), 1.0 / (2 * r + 1));
}

// The Gaussian cut off `half` pixels from its centre and normalised.
std::vector<double> Gaussian(double sigma, int half)
{
    std::vector<double> k(std::size_t(2 * half + 1));
    double total = 0;
    for (int i = -half; i <= half; ++i)
        total += k[std::size_t(i + half)] = std::exp(-double(i) * i / (2 * sigma * sigma));
    for (double& v : k)
        v /= total;
    return k;
}

int LargestDifference(const std::vector<std::uint32_t>& fast, const CPlanes& reference)
{
    int worst = 0;
    for (std::size_t i = 0; i < fast.size(); ++i)
        for (int c = 0; c < kChannels; ++c) {
            const int got = int((fast[i] >> (8 * c)) & 0xff);
            worst = std::max(worst, int(std::lround(std::fabs(got - reference.values[i * kChannels + c]))));
        }
    return worst;
}

// A coverage (A8) layer holding the alpha of `pixels`.
std::shared_ptr<CVLBitmap> CoverageOf(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    auto layer = CreateLayer(width, height, CVLBitmap::Format::A8);
    cairo_surface_flush(layer->Surface());
    auto* data = cairo_image_surface_get_data(layer->Surface());
    const int stride = cairo_image_surface_get_stride(layer->Surface());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            data[std::size_t(y) * stride + x] = std::uint8_t(pixels[std::size_t(y) * width + x] >> 24);
    cairo_surface_mark_dirty(layer->Surface());
    return layer;
}

// The premultiplied words of a bitmap, row by row.
std::vector<std::uint32_t> RawPixels(const CVLBitmap& bitmap)
{
    cairo_surface_flush(bitmap.Surface());
    const auto* data = cairo_image_surface_get_data(bitmap.Surface());
    const int stride = cairo_image_surface_get_stride(bitmap.Surface());
    std::vector<std::uint32_t> words;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        words.insert(words.end(), row, row + bitmap.Width());
    }
    return words;
}

struct BlurCase {
    const char* label;
    int radius;
    float rotation;
    float fontSize;
    // 0: text in a gradient, blurred in all four channels; otherwise the colour (straight ARGB)
    // laid on the blurred coverage of text drawn opaque.
    ARGB solid = 0;
};

class BlurDifferentialTest : public ::testing::TestWithParam<BlurCase> {
protected:
    static void TearDownTestSuite()
    {
        std::cout << "largest difference from the direct boxes: " << worstBoxes_
                  << ", from the true Gaussian: " << worstGaussian_ << "\n";
    }
    static inline int worstBoxes_ = 0;
    static inline int worstGaussian_ = 0;
};

TEST_P(BlurDifferentialTest, MatchesTheDirectBoxesAndTheGaussian)
{
    const BlurCase& c = GetParam();
    const CBlurPlan plan = BlurPlanForRadius(c.radius);
    ASSERT_GT(plan.Reach(), 0);
    ASSERT_EQ(plan.kernel.empty(), c.radius >= kBoxBlurFrom);
    // Text in a gradient, so that the channels differ, or in one opaque colour, with room for the
    // whole blur around it.
    CVLParams p;
    p.fontName = u"IPAGothic";
    p.fontSize = c.fontSize;
    p.rotation = c.rotation;
    p.textFill.alphaAllowed = 1;
    if (c.solid == 0) {
        p.textFill.fillType = CVLBrushInfo::kGradient;
        p.textFill.gradientColor1 = 0xFFE02040;
        p.textFill.gradientColor2 = 0x8020C0FF;
    } else {
        p.textFill.color = c.solid | 0xFF000000;
    }
    p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = plan.Reach() + 1;
    CVLRenderContext context;
    const auto image = Render(context, u"ぼかし Blur", p);
    ASSERT_TRUE(image && image->IsValid());
    const int w = image->Width();
    const int h = image->Height();
    const std::vector<std::uint32_t> pixels = RawPixels(*image);
    const CPlanes source = ToPlanes(pixels, w, h);

    CPlanes boxed = source;
    if (plan.kernel.empty()) {
        for (int r : plan.boxes)
            boxed = Convolve(boxed, Box(r));
    } else {
        std::vector<double> cut = Gaussian(c.radius / 3.0, c.radius);
        boxed = Convolve(boxed, cut);
    }
    CPlanes gaussian = Convolve(source, Gaussian(c.radius / 3.0, int(std::ceil(4 * c.radius / 3.0))));

    // The blur drawn over a transparent layer is the blur itself.
    auto target = CVLBitmap::Create(w, h);
    const std::uint64_t reducedBefore = ReducedBlurRuns();
    BlurLayerOver(*target, *image, c.radius, {c.solid != 0, c.solid, false});
    const bool reduced = ReductionForRadius(c.radius) > 1;
    EXPECT_EQ(ReducedBlurRuns() - reducedBefore, reduced ? 1u : 0u);
    const std::vector<std::uint32_t> fast = RawPixels(*target);
    if (c.solid == 0) {
        std::vector<std::uint32_t> inPlace = pixels;
        BlurPremultiplied(inPlace.data(), w, h, w, c.radius);
        ASSERT_EQ(fast, inPlace);
    } else {
        // The same coverage as a layer of its own (one byte a pixel) gives the same pixels.
        auto coverage = CoverageOf(pixels, w, h);
        auto fromCoverage = CVLBitmap::Create(w, h);
        const std::uint64_t coverageBefore = CoverageLayerRuns();
        BlurLayerOver(*fromCoverage, *coverage, c.radius, {true, c.solid, false});
        EXPECT_EQ(CoverageLayerRuns() - coverageBefore, 1u);
        EXPECT_EQ(RawPixels(*fromCoverage), fast);
        EXPECT_EQ(coverage->StraightPixels(), std::vector<ARGB>(pixels.size(), 0u));
        // The references blurred the opaque colour: the solid colour goes on at their coverage.
        const std::uint32_t full = Premultiply(c.solid);
        for (CPlanes* reference : {&boxed, &gaussian})
            for (std::size_t i = 0; i < fast.size(); ++i) {
                const double coverage = reference->values[i * kChannels + 3] / 255.0;
                for (int ch = 0; ch < kChannels; ++ch)
                    reference->values[i * kChannels + ch] = double((full >> (8 * ch)) & 0xff) * coverage;
            }
    }

    // Every pixel was read before the layer was cleared for its next use.
    EXPECT_EQ(RawPixels(*image), std::vector<std::uint32_t>(pixels.size(), 0u));

    const int fromBoxes = LargestDifference(fast, boxed);
    const int fromGaussian = LargestDifference(fast, gaussian);
    worstGaussian_ = std::max(worstGaussian_, fromGaussian);
    EXPECT_LE(fromGaussian, kGaussianTolerance);
    if (!reduced) {
        worstBoxes_ = std::max(worstBoxes_, fromBoxes);
        // Solid colours are rounded once, as the colour at the blurred coverage.
        EXPECT_LE(fromBoxes, 1);
    }

    // Still premultiplied (no channel above its alpha), and the alpha is spread, not lost.
    const double alphaScale = c.solid == 0 ? 1.0 : (c.solid >> 24) / 255.0;
    double before = 0;
    double after = 0;
    bool changed = false;
    for (std::size_t i = 0; i < fast.size(); ++i) {
        const std::uint32_t a = fast[i] >> 24;
        for (int ch = 0; ch < 24; ch += 8)
            ASSERT_LE((fast[i] >> ch) & 0xff, a) << "pixel " << i;
        before += double(pixels[i] >> 24) * alphaScale;
        after += double(a);
        changed |= fast[i] != pixels[i];
    }
    EXPECT_TRUE(changed);
    // Tails thinner than half a level round away: up to 3 % of a wide blur of sparse ink.
    EXPECT_NEAR(after, before, before * 0.03);
}

INSTANTIATE_TEST_SUITE_P(Radii, BlurDifferentialTest,
                         ::testing::Values(BlurCase{"R2", 2, 0, 20}, BlurCase{"R5", 5, 0, 20}, BlurCase{"R9", 9, 0, 20},
                                           BlurCase{"R10", 10, 0, 20}, BlurCase{"R12Turned", 12, 30, 20},
                                           BlurCase{"R19", 19, 0, 20}, BlurCase{"HalvedR20", 20, 0, 20},
                                           BlurCase{"HalvedSolidR27Turned", 27, 15, 20, 0xFF40A060},
                                           BlurCase{"QuarteredR40", 40, 0, 24}, BlurCase{"QuarteredR80", 80, 0, 16},
                                           BlurCase{"QuarteredSolidR120", 120, 0, 40, 0xFFFFFFFF},
                                           BlurCase{"SolidR3", 3, 0, 20, 0xFF2060E0},
                                           BlurCase{"SolidTranslucentR14Turned", 14, -20, 20, 0x80E06020},
                                           BlurCase{"QuarteredSolidR60", 60, 0, 16, 0xC0FFFFFF},
                                           BlurCase{"HalvedSolidR39", 39, 0, 16, 0xC0FFFFFF}),
                         [](const auto& info) { return std::string(info.param.label); });

// The boxes' variances add up to the Gaussian's (sigma = R / 3) as nearly as odd widths allow,
// and the blur reaches about R; a kernel reaches R exactly.
TEST(BlurPlanTest, VarianceAndReachFollowTheRadius)
{
    EXPECT_EQ(BlurReach(0), 0);
    EXPECT_EQ(BlurReach(-5), 0);
    for (int radius = 1; radius < kBoxBlurFrom; ++radius)
        EXPECT_EQ(BlurReach(radius), radius);
    for (int radius : {10, 11, 30, 80, 250, 1000}) {
        const CBlurPlan boxes = BlurPlanForRadius(radius);
        double variance = 0;
        for (int r : boxes.boxes)
            variance += ((2.0 * r + 1) * (2.0 * r + 1) - 1) / 12.0;
        const double sigma = radius / 3.0;
        EXPECT_NEAR(std::sqrt(variance), sigma, 0.1 * sigma + 0.5) << radius;
        EXPECT_NEAR(boxes.Reach(), radius, 0.15 * radius + 2) << radius;
    }
}

// Only what the blur reaches changes; the ink's bounding box is not a limit of the picture.
TEST(BlurTest, ASquareSpreadsSymmetricallyAsFarAsTheReach)
{
    const int radius = 9;
    const int reach = BlurReach(radius) + 2;  // from the square's centre
    const int side = 2 * reach + 11;
    std::vector<std::uint32_t> pixels(std::size_t(side) * side, 0);
    const int centre = side / 2;
    for (int y = centre - 2; y <= centre + 2; ++y)
        for (int x = centre - 2; x <= centre + 2; ++x)
            pixels[std::size_t(y) * side + x] = 0xFFFFFFFF;
    BlurPremultiplied(pixels.data(), side, side, side, radius);
    auto alpha = [&](int x, int y) { return int(pixels[std::size_t(y) * side + x] >> 24); };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            EXPECT_EQ(alpha(x, y), alpha(side - 1 - x, y));
            EXPECT_EQ(alpha(x, y), alpha(y, x));
            if (std::abs(x - centre) > reach || std::abs(y - centre) > reach) {
                EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
            }
        }
    EXPECT_GT(alpha(centre, centre), alpha(centre + 2, centre));
}

// A layer's memory comes back transparent whether the blur cleared it or the layer was dropped
// with ink on it, in both formats (a coverage layer's width need not be a multiple of four).
TEST(BlurLayerTest, ALayerIsTransparentWhenItsMemoryIsUsedAgain)
{
    constexpr int kSide = 63;
    auto draw = [](const std::shared_ptr<CVLBitmap>& layer) {
        CVLGraphics g(layer);
        g.FillRectangle(CVLBrush::Solid(0xFF204080), {10, 12, 20, 9});
    };
    auto isTransparent = [](const CVLBitmap& layer) {
        const std::vector<ARGB> pixels = layer.StraightPixels();
        return !pixels.empty() && std::all_of(pixels.begin(), pixels.end(), [](ARGB p) { return p == 0; });
    };
    for (const auto format : {CVLBitmap::Format::Argb32, CVLBitmap::Format::A8})
        for (int radius : {3, 30}) {
            auto target = CVLBitmap::Create(kSide, kSide);
            auto layer = CreateLayer(kSide, kSide, format);
            ASSERT_EQ(layer->PixelFormat(), format);
            ASSERT_TRUE(isTransparent(*layer));
            draw(layer);
            EXPECT_EQ(AlphaOf(layer->GetPixel(15, 15)), 255u);
            BlurLayerOver(*target, *layer, radius, {true, 0xFF000000, false});
            EXPECT_FALSE(isTransparent(*target));
            layer.reset();
            layer = CreateLayer(kSide, kSide, format);
            EXPECT_TRUE(isTransparent(*layer)) << radius;
            draw(layer);
            layer.reset();
            EXPECT_TRUE(isTransparent(*CreateLayer(kSide / 2, kSide, format))) << radius;
        }
}

// A layer large enough to be blurred in bands on several threads gives the pixels one thread
// gives, whichever way its radius is blurred (kernel, boxes, halved, quartered).
TEST(BlurLayerTest, BandsOnSeveralThreadsGiveTheOneThreadsPixels)
{
    constexpr int kWidth = 2000;
    constexpr int kHeight = 1500;
    const auto blur = [](int radius) {
        auto layer = CreateLayer(kWidth, kHeight, CVLBitmap::Format::A8);
        {
            CVLGraphics g(layer);
            for (int i = 0; i < 12; ++i)
                g.FillRectangle(CVLBrush::Solid(0xFF000000), {60.0f + 160 * i, 50.0f + 40 * i, 60.5f, 1000.25f});
        }
        auto target = CVLBitmap::Create(kWidth, kHeight);
        {
            CVLGraphics g(target);
            g.FillRectangle(CVLBrush::Solid(0x80204060), {0, 0, kWidth / 2.0f, float(kHeight)});
        }
        BlurLayerOver(*target, *layer, radius, {true, 0xC0E08020, false});
        return RawPixels(*target);
    };
    for (int radius : {3, 12, 30, 60}) {
        const CParallelStats before = ParallelStats();
        const std::vector<std::uint32_t> banded = blur(radius);
        if (ParallelThreads() > 1) {
            EXPECT_GT(ParallelStats().runs, before.runs) << radius;
        }
        LimitParallelThreads(1);
        const std::vector<std::uint32_t> alone = blur(radius);
        LimitParallelThreads(INT_MAX);
        EXPECT_EQ(banded, alone) << radius;
    }
}

}  // namespace
}  // namespace vitrelle
