// SPDX-License-Identifier: MIT
// Round outlines as the renderer draws them: counters stay open while the width allows, a disc
// stays a disc at any turn, widths up to 512 grow the canvas, the second outline lies outside
// the first, colour glyphs are outlined by their shape, and the graphics' drawing is the grown
// coverage of the lines it rasterises whatever the turn and stretch.
#include "font_cache.h"
#include "gfx/coverage_paint.h"
#include "gfx/distance.h"
#include "gfx/graphics.h"
#include "render.h"
#include "support/ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

constexpr ARGB kFill = 0xFFFF0000;
constexpr ARGB kOutline = 0xFF0000FF;
constexpr ARGB kOutline2 = 0xFF00FF00;

void RoundOutline(CVLParams& p, float size, float width)
{
    p.fontName = u"IPAGothic";
    p.fontSize = size;
    p.SetStyle(CVLParams::kOutline);
    p.textFill.color = kFill;
    p.outlineColor = kOutline;
    p.outlineWidth = width;
    p.extra.outlineJoin = CVLExtraParams::kJoinRound;
}

// The box of the pixels that match.
struct CBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};

template <typename Match>
CBox FindBox(const CVLBitmap& image, Match match)
{
    CBox box;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (match(image.GetPixel(x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

bool IsFill(ARGB c)
{
    return AlphaOf(c) == 255 && RedOf(c) > 200 && BlueOf(c) < 50;
}

struct CounterCase {
    const char16_t* text;
    float size;
    float open;    // a width that leaves the counter open
    float closed;  // one that fills it
};

class RoundOutlineCounterTest : public ::testing::TestWithParam<CounterCase> {};

// The middle of the glyph's box is the middle of its counter: transparent under a narrow round
// outline, the outline's colour under a wide one.
TEST_P(RoundOutlineCounterTest, TheCounterStaysOpenWhileTheWidthAllows)
{
    const CounterCase& c = GetParam();
    CVLRenderContext context;
    for (const float width : {c.open, c.closed}) {
        CVLParams p;
        RoundOutline(p, c.size, width);
        const auto image = Render(context, c.text, p);
        ASSERT_TRUE(image && image->IsValid());
        const CBox glyph = FindBox(*image, IsFill);
        ASSERT_FALSE(glyph.Empty());
        const ARGB centre = image->GetPixel(glyph.CentreX(), glyph.CentreY());
        if (width == c.open)
            EXPECT_EQ(AlphaOf(centre), 0) << "width " << width << ": " << test::SaveForInspection(*image, "open");
        else
            EXPECT_EQ(centre, kOutline) << "width " << width;
    }
}

INSTANTIATE_TEST_SUITE_P(Glyphs, RoundOutlineCounterTest,
                         ::testing::Values(CounterCase{u"o", 64, 3, 30}, CounterCase{u"口", 64, 6, 40}),
                         [](const auto& info) { return std::string(info.index == 0 ? "Latin" : "Kanji"); });

// How far the opaque half of the picture reaches from its middle in eight directions: along the
// axes and the diagonals.
std::vector<double> Reaches(const CVLBitmap& image)
{
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (AlphaOf(image.GetPixel(x, y)) >= 128) {
                sx += x;
                sy += y;
                ++n;
            }
    const double cx = sx / n;
    const double cy = sy / n;
    std::vector<double> reaches;
    for (int k = 0; k < 8; ++k) {
        const double dx = std::cos(k * M_PI / 4);
        const double dy = std::sin(k * M_PI / 4);
        double t = 0;
        while (AlphaOf(image.GetPixel(int(std::lround(cx + t * dx)), int(std::lround(cy + t * dy)))) >= 128)
            t += 0.25;
        reaches.push_back(t);
    }
    return reaches;
}

struct SilhouetteCase {
    float rotation;
    std::int32_t join;
    double spread;  // the least (round) or most (square) difference between the reaches
};

class RoundOutlineSilhouetteTest : public ::testing::TestWithParam<SilhouetteCase> {};

// A disc outlined 40 px wide stays a disc, turned or not: it reaches as far along the diagonals
// as along the axes. Square copies reach (sqrt 2 - 1) x 40 px further along the diagonals.
TEST_P(RoundOutlineSilhouetteTest, ADiscStaysRound)
{
    const SilhouetteCase& c = GetParam();
    CVLRenderContext context;
    CVLParams p;
    RoundOutline(p, 36, 40);
    p.extra.outlineJoin = c.join;
    p.rotation = c.rotation;
    const auto image = Render(context, u"●", p);
    ASSERT_TRUE(image && image->IsValid());
    const std::vector<double> reaches = Reaches(*image);
    const auto [least, most] = std::minmax_element(reaches.begin(), reaches.end());
    if (c.join == CVLExtraParams::kJoinRound)
        EXPECT_LE(*most - *least, c.spread) << test::SaveForInspection(*image, "disc");
    else
        EXPECT_GE(*most - *least, c.spread);
}

INSTANTIATE_TEST_SUITE_P(Turns, RoundOutlineSilhouetteTest,
                         ::testing::Values(SilhouetteCase{0, CVLExtraParams::kJoinRound, 1.5},
                                           SilhouetteCase{30, CVLExtraParams::kJoinRound, 1.5},
                                           SilhouetteCase{45, CVLExtraParams::kJoinRound, 1.5},
                                           SilhouetteCase{0, CVLExtraParams::kJoinSquare, 12}),
                         [](const auto& info) {
                             return (info.param.join == CVLExtraParams::kJoinRound ? "Round" : "Square") +
                                    std::to_string(int(info.param.rotation));
                         });

// Width 512 grows the canvas by 512 on every side and reaches that far; square copies that wide
// are still refused.
TEST(RoundOutlineRenderTest, AWidthOf512GrowsTheCanvasAndReachesItsEdge)
{
    CVLRenderContext context;
    CVLParams plain;
    RoundOutline(plain, 24, 0);
    plain.SetStyle(CVLParams::kPlain);
    const auto small = Render(context, u"A", plain);
    ASSERT_TRUE(small && small->IsValid());
    CVLParams p;
    RoundOutline(p, 24, 512);
    const auto image = Render(context, u"A", p);
    ASSERT_TRUE(image && image->IsValid());
    EXPECT_EQ(image->Width(), small->Width() + 1024);
    EXPECT_EQ(image->Height(), small->Height() + 1024);
    const CBox glyph = FindBox(*image, IsFill);
    ASSERT_FALSE(glyph.Empty());
    EXPECT_EQ(image->GetPixel(glyph.left - 510, glyph.CentreY()), kOutline);
    EXPECT_EQ(image->GetPixel(glyph.right + 510, glyph.CentreY()), kOutline);
    EXPECT_EQ(AlphaOf(image->GetPixel(glyph.left - 515, glyph.CentreY())), 0);
    // The corners lie further than 512 from any ink.
    EXPECT_EQ(AlphaOf(image->GetPixel(0, 0)), 0);
    p.extra.outlineJoin = CVLExtraParams::kJoinSquare;
    EXPECT_EQ(Render(context, u"A", p), nullptr);
    p.extra.outlineJoin = CVLExtraParams::kJoinRound;
    p.outlineWidth = 513;
    EXPECT_EQ(Render(context, u"A", p), nullptr);
}

// The second outline reaches both widths from the ink, under the first.
TEST(RoundOutlineRenderTest, TheSecondOutlineLiesOutsideTheFirst)
{
    CVLRenderContext context;
    CVLParams p;
    RoundOutline(p, 48, 6);
    p.SetStyle(CVLParams::kOutline2);
    p.outline2Color = kOutline2;
    p.outline2Width = 10;
    p.extra.outline2Join = CVLExtraParams::kJoinRound;
    const auto image = Render(context, u"■", p);
    ASSERT_TRUE(image && image->IsValid());
    const CBox glyph = FindBox(*image, IsFill);
    ASSERT_FALSE(glyph.Empty());
    const int y = glyph.CentreY();
    EXPECT_EQ(image->GetPixel(glyph.left - 3, y), kOutline);
    EXPECT_EQ(image->GetPixel(glyph.left - 12, y), kOutline2);
    EXPECT_EQ(AlphaOf(image->GetPixel(glyph.left - 20, y)), 0);
    // Round at the corner too: along the diagonal the outlines reach 16 px, not 16 sqrt 2.
    EXPECT_EQ(AlphaOf(image->GetPixel(glyph.left - 13, glyph.top - 13)), 0);
    EXPECT_EQ(image->GetPixel(glyph.left - 9, glyph.top - 9), kOutline2);
}

// A colour glyph is outlined by its shape, in the outline's colour.
TEST(RoundOutlineRenderTest, ColourGlyphsAreOutlinedByTheirShape)
{
    CVLRenderContext context;
    CVLParams p;
    RoundOutline(p, 48, 6);
    const auto image = Render(context, u"🍎", p);
    ASSERT_TRUE(image && image->IsValid());
    // The glyph's own colours: everything opaque that is not the outline.
    const CBox glyph = FindBox(*image, [](ARGB c) { return AlphaOf(c) == 255 && (RedOf(c) > 60 || GreenOf(c) > 60); });
    ASSERT_FALSE(glyph.Empty());
    const CBox outline = FindBox(*image, [](ARGB c) { return c == kOutline; });
    ASSERT_FALSE(outline.Empty());
    for (const int side : {glyph.left - outline.left, outline.right - glyph.right, glyph.top - outline.top,
                           outline.bottom - glyph.bottom})
        EXPECT_NEAR(side, 6, 1.5);
    int stray = 0;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x) {
            const ARGB c = image->GetPixel(x, y);
            const bool outside = x < glyph.left - 1 || x > glyph.right + 1 || y < glyph.top - 1 || y > glyph.bottom + 1;
            if (outside && AlphaOf(c) != 0 && (RedOf(c) != 0 || GreenOf(c) != 0 || BlueOf(c) != 255))
                ++stray;
        }
    EXPECT_EQ(stray, 0) << "colours other than the outline's around the glyph";
}

struct PlacementCase {
    float rotation;
    float aspect;
};

class RoundOutlinePlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The outline the graphics draws is the coverage of the text it rasterises, placed as DrawString
// places it, grown by the distance transform: the transform's turn and stretch apply to the
// glyphs, not to the outline's roundness.
TEST_P(RoundOutlinePlacementTest, TheOutlineIsTheGrownCoverageOfTheDrawnText)
{
    const PlacementCase& c = GetParam();
    constexpr int kSide = 220;
    const CVLFontPtr font = CreateFontWithFallback(u"IPAGothic", 24, 0, CVLFontUnit::Point);
    ASSERT_TRUE(font && font->IsValid());
    const CVLStringFormat format;
    const std::u16string text = u"Ag 縁";
    const auto place = [&](CVLGraphics& g) {
        g.TranslateTransform(kSide / 2.0f, kSide / 2.0f);
        g.RotateTransform(c.rotation);
        g.ScaleTransform(c.aspect, 1.0f);
    };
    CVLRectF rect;
    {
        auto scratch = CVLBitmap::Create(kSide, kSide);
        CVLGraphics g(scratch);
        const CVLSizeF size = g.MeasureString(text, *font, format);
        rect = {-size.width / 2, -size.height / 2, size.width, size.height};
    }
    auto outlined = CVLBitmap::Create(kSide, kSide);
    auto drawn = CVLBitmap::Create(kSide, kSide);
    const std::uint64_t directBefore = gfx::DirectCoveragePaints();
    {
        CVLGraphics g(outlined);
        place(g);
        g.DrawRoundOutline({{text, rect}}, *font, format, 0xFFFFFFFF, 7.5f);
        EXPECT_EQ(g.LastStatus(), CVLStatus::Ok);
    }
    // Painted pixel by pixel onto the plain canvas, not through cairo's mask.
    EXPECT_EQ(gfx::DirectCoveragePaints(), directBefore + 1);
    {
        CVLGraphics g(drawn);
        place(g);
        g.DrawString(text, *font, rect, format, CVLBrush::Solid(0xFFFFFFFF), CVLColourGlyphs::Shape);
    }
    std::vector<std::uint8_t> ink(std::size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            ink[std::size_t(y) * kSide + std::size_t(x)] = AlphaOf(drawn->GetPixel(x, y));
    const std::vector<std::uint8_t> grown = gfx::GrowCoverage(ink, kSide, kSide, 7.5f);
    int worst = 0;
    int covered = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int alpha = AlphaOf(outlined->GetPixel(x, y));
            worst = std::max(worst, std::abs(alpha - int(grown[std::size_t(y) * kSide + std::size_t(x)])));
            covered += alpha == 255;
        }
    EXPECT_LE(worst, 1);
    EXPECT_GT(covered, 1000);
}

INSTANTIATE_TEST_SUITE_P(Frames, RoundOutlinePlacementTest,
                         ::testing::Values(PlacementCase{0, 1}, PlacementCase{30, 1}, PlacementCase{-75, 1.6f},
                                           PlacementCase{180, 0.7f}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace vitrelle
