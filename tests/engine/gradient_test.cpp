// SPDX-License-Identifier: MIT
#include "render.h"
#include "support/failure_images.h"
#include "support/ink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace vitrelle {
namespace {

constexpr ARGB kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff;

using Stops = std::vector<CVLGradientExtra::Stop>;

bool Reddish(ARGB c)
{
    return int(RedOf(c)) > int(BlueOf(c)) + 100;
}

bool Bluish(ARGB c)
{
    return int(BlueOf(c)) > int(RedOf(c)) + 100;
}

class GradientRenderTest : public ::testing::Test {
protected:
    void TearDown() override { renders.SaveIfFailed(); }

    std::shared_ptr<CVLBitmap> RenderText(std::u16string_view text, CVLParams& p)
    {
        auto image = Render(context, text, p);
        renders.Keep(image);
        return image;
    }

    // A canvas of about 250 x 120 pixels, its text well inside the margins.
    std::shared_ptr<CVLBitmap> RenderCanvas(CVLParams& p)
    {
        p.fontName = u"DejaVu Sans";
        p.marginLeft = p.marginRight = 60;
        p.marginTop = p.marginBottom = 40;
        return RenderText(u"canvas", p);
    }

    CVLRenderContext context;
    test::CFailureImages renders;
};

struct CornerCase {
    const char* label;
    float angle;
    // The corners (0 left or top, 1 right or bottom) where the first and the last colour lie.
    int firstX, firstY;
};

class GradientCornerTest : public GradientRenderTest, public ::testing::WithParamInterface<CornerCase> {};

// The gradient line is just long enough for the first and last colours to reach the corners
// of a box that is not square; a line as long as the diagonal or the height would stop short.
TEST_P(GradientCornerTest, AngledGradientPutsTheEndColoursInTheOppositeCorners)
{
    const CornerCase& c = GetParam();
    CVLParams p;
    p.canvasFill.fillType = CVLBrushInfo::kGradient;
    p.canvasFill.gradientColor1 = kRed;
    p.canvasFill.gradientColor2 = kBlue;
    p.extra.canvasGradient.angle = c.angle;
    auto image = RenderCanvas(p);
    ASSERT_TRUE(image);
    ASSERT_GT(image->Width(), image->Height() * 3 / 2);
    const int right = image->Width() - 1, bottom = image->Height() - 1;
    const auto corner = [&](int x, int y) { return image->GetPixel(x ? right : 0, y ? bottom : 0); };
    EXPECT_TRUE(test::IsNear(corner(c.firstX, c.firstY), kRed, 6)) << std::hex << corner(c.firstX, c.firstY);
    EXPECT_TRUE(test::IsNear(corner(1 - c.firstX, 1 - c.firstY), kBlue, 6))
        << std::hex << corner(1 - c.firstX, 1 - c.firstY);
}

INSTANTIATE_TEST_SUITE_P(Angles, GradientCornerTest,
                         ::testing::Values(CornerCase{"FromTopRight", 45, 1, 0},
                                           CornerCase{"FromBottomRight", 135, 1, 1},
                                           CornerCase{"FromBottomLeft", 225, 0, 1},
                                           CornerCase{"FromTopLeft", 315, 0, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GradientRenderTest, QuarterTurnsRunAcrossTheCanvas)
{
    // Clockwise like the rotation: 90 runs from right to left, 270 from left to right.
    for (const float angle : {90.0f, 270.0f}) {
        CVLParams p;
        p.canvasFill.fillType = CVLBrushInfo::kGradient;
        p.canvasFill.gradientColor1 = kRed;
        p.canvasFill.gradientColor2 = kBlue;
        p.extra.canvasGradient.angle = angle;
        auto image = RenderCanvas(p);
        ASSERT_TRUE(image);
        const int w = image->Width();
        const ARGB leftEdge = image->GetPixel(0, 10);
        const ARGB rightEdge = image->GetPixel(w - 1, 10);
        EXPECT_TRUE(test::IsNear(angle == 270 ? leftEdge : rightEdge, kRed, 3)) << angle;
        EXPECT_TRUE(test::IsNear(angle == 270 ? rightEdge : leftEdge, kBlue, 3)) << angle;
        // Every column of the top margin is one colour, stepping evenly across.
        for (int x = 0; x + 1 < w; ++x) {
            const int step = int(RedOf(image->GetPixel(x + 1, 10))) - int(RedOf(image->GetPixel(x, 10)));
            ASSERT_TRUE(angle == 270 ? step <= 0 : step >= 0) << angle << " at " << x;
            ASSERT_EQ(image->GetPixel(x, 0), image->GetPixel(x, image->Height() - 1)) << angle << " at " << x;
        }
    }
}

TEST_F(GradientRenderTest, MiddleStopColourLiesAtItsPosition)
{
    for (const float angle : {0.0f, 270.0f}) {
        CVLParams p;
        p.canvasFill.fillType = CVLBrushInfo::kGradient;
        ASSERT_TRUE(p.canvasFill.SetGradientStops({{kRed, 0}, {kGreen, 40}, {kBlue, 100}}));
        p.extra.canvasGradient.angle = angle;
        auto image = RenderCanvas(p);
        ASSERT_TRUE(image);
        const int w = image->Width(), h = image->Height();
        // Pixel centres: the one nearest to 40 % of the way.
        const ARGB atStop = angle == 0 ? image->GetPixel(5, int(std::lround(0.4 * h - 0.5)))
                                       : image->GetPixel(int(std::lround(0.4 * w - 0.5)), 5);
        EXPECT_TRUE(test::IsNear(atStop, kGreen, 8)) << angle << " " << std::hex << atStop;
        const ARGB last = angle == 0 ? image->GetPixel(5, h - 1) : image->GetPixel(w - 1, 5);
        EXPECT_TRUE(test::IsNear(last, kBlue, 8)) << angle << " " << std::hex << last;
        // Halfway between the first two stops: half red, half green, no blue.
        const ARGB between = angle == 0 ? image->GetPixel(5, int(std::lround(0.2 * h - 0.5)))
                                        : image->GetPixel(int(std::lround(0.2 * w - 0.5)), 5);
        EXPECT_TRUE(test::IsNear(between, 0xff808000, 12)) << angle << " " << std::hex << between;
    }
}

struct GlyphCase {
    const char* label;
    CVLParams::Direction direction;
    float angle;
    enum Side { kTop, kRight, kBottom, kLeft } firstSide;
};

class GradientGlyphTest : public GradientRenderTest, public ::testing::WithParamInterface<GlyphCase> {};

// Three stops on the glyphs of one line or column: the first colour shows on one side of the
// ink, the last on the opposite side. Vertical writing turns the gradient a quarter clockwise.
TEST_P(GradientGlyphTest, FirstColourLiesOnTheSideTheAngleNames)
{
    const GlyphCase& c = GetParam();
    CVLParams p;
    p.fontName = u"IPAGothic";
    p.fontSize = 48;
    p.direction = c.direction;
    p.textFill.fillType = CVLBrushInfo::kGradient;
    ASSERT_TRUE(p.textFill.SetGradientStops({{kRed, 0}, {kGreen, 50}, {kBlue, 100}}));
    p.extra.textGradient.angle = c.angle;
    auto image = RenderText(u"■■■", p);
    ASSERT_TRUE(image);
    const test::CInkBox ink = test::FindInk(*image, [](ARGB px) { return AlphaOf(px) > 200; });
    ASSERT_FALSE(ink.empty());
    const int midX = (ink.left + ink.right) / 2, midY = (ink.top + ink.bottom) / 2;
    const ARGB sides[4] = {image->GetPixel(midX, ink.top + 2), image->GetPixel(ink.right - 2, midY),
                           image->GetPixel(midX, ink.bottom - 2), image->GetPixel(ink.left + 2, midY)};
    const ARGB first = sides[c.firstSide];
    const ARGB last = sides[(c.firstSide + 2) % 4];
    EXPECT_TRUE(Reddish(first)) << std::hex << first;
    EXPECT_TRUE(Bluish(last)) << std::hex << last;
}

INSTANTIATE_TEST_SUITE_P(
    Angles, GradientGlyphTest,
    ::testing::Values(GlyphCase{"HorizontalDown", CVLParams::kHorizontal, 0, GlyphCase::kTop},
                      GlyphCase{"HorizontalRightToLeft", CVLParams::kHorizontal, 90, GlyphCase::kRight},
                      GlyphCase{"HorizontalUp", CVLParams::kHorizontal, 180, GlyphCase::kBottom},
                      GlyphCase{"HorizontalLeftToRight", CVLParams::kHorizontal, 270, GlyphCase::kLeft},
                      GlyphCase{"VerticalRightToLeft", CVLParams::kVertical, 0, GlyphCase::kRight},
                      GlyphCase{"VerticalDown", CVLParams::kVertical, 270, GlyphCase::kTop}),
    [](const auto& info) { return std::string(info.param.label); });

// Two lines (or columns) of one square each: spanning the block, the gradient runs once from
// the first line to the last; spanning each line, both lines look alike.
TEST_F(GradientRenderTest, WholeSpanRunsOnceOverTheBlockLineSpanOverEachLine)
{
    for (const auto direction : {CVLParams::kHorizontal, CVLParams::kVertical})
        for (const std::int32_t span : {CVLGradientExtra::kSpanLine, CVLGradientExtra::kSpanWhole}) {
            SCOPED_TRACE(std::to_string(direction) + " " + std::to_string(span));
            const bool vertical = direction == CVLParams::kVertical;
            CVLParams p;
            p.fontName = u"IPAGothic";
            p.fontSize = 48;
            p.direction = direction;
            p.textFill.fillType = CVLBrushInfo::kGradient;
            p.textFill.gradientColor1 = kRed;
            p.textFill.gradientColor2 = kBlue;
            p.extra.textGradient.span = span;
            EXPECT_EQ(p.textFill.UsesLineRect(), span == CVLGradientExtra::kSpanLine);
            auto image = RenderText(u"■\n■", p);
            ASSERT_TRUE(image);
            const test::CInkBox ink = test::FindInk(*image, [](ARGB px) { return AlphaOf(px) > 200; });
            ASSERT_FALSE(ink.empty());
            // The middle of each square along the ink's middle, across the lines.
            const int midX = (ink.left + ink.right) / 2, midY = (ink.top + ink.bottom) / 2;
            const int from = vertical ? ink.left : ink.top, to = vertical ? ink.right : ink.bottom;
            const auto at = [&](int i) { return vertical ? image->GetPixel(i, midY) : image->GetPixel(midX, i); };
            std::vector<int> middles;
            for (int i = from, start = -1; i <= to + 1; ++i) {
                const bool inked = i <= to && AlphaOf(at(i)) > 200;
                if (inked && start < 0)
                    start = i;
                else if (!inked && start >= 0) {
                    middles.push_back((start + i - 1) / 2);
                    start = -1;
                }
            }
            ASSERT_EQ(middles.size(), 2u);
            // Columns run from right to left.
            const ARGB firstLine = at(vertical ? middles[1] : middles[0]);
            const ARGB secondLine = at(vertical ? middles[0] : middles[1]);
            if (span == CVLGradientExtra::kSpanWhole) {
                EXPECT_TRUE(Reddish(firstLine)) << std::hex << firstLine;
                EXPECT_TRUE(Bluish(secondLine)) << std::hex << secondLine;
            } else {
                EXPECT_TRUE(test::IsNear(firstLine, secondLine, 4)) << std::hex << firstLine << " " << secondLine;
            }
        }
}

TEST(GradientFillTest, StopsKeepTheClassicColoursAsTheirEnds)
{
    CVLParams p;
    CVLBrushInfo& fill = p.shadowFill;
    ASSERT_TRUE(fill.SetGradientStops({{kRed, 10}, {kGreen, 40}, {kBlue, 90}}));
    EXPECT_EQ(fill.gradientColor1, kRed);
    EXPECT_EQ(fill.gradientColor2, kBlue);
    EXPECT_EQ(p.extra.shadowGradient.stops.size(), 3u);
    EXPECT_TRUE(p.extra.textGradient.IsDefault()) << "each fill has its own gradient";
    // A reader that changes only the classic colours changes the ends of the stops.
    fill.gradientColor2 = 0xff123456;
    EXPECT_EQ(fill.GradientStops(), (Stops{{kRed, 10}, {kGreen, 40}, {0xff123456, 90}}));

    // Two stops at the ends say nothing beyond the classic colours: nothing extra is kept.
    ASSERT_TRUE(fill.SetGradientStops({{kGreen, 0}, {kRed, 100}}));
    EXPECT_TRUE(p.extra.IsDefault());
    EXPECT_EQ(fill.GradientStops(), (Stops{{kGreen, 0}, {kRed, 100}}));

    // Refused, changing nothing: too few, too many, out of order, beyond 100 %.
    for (const Stops& bad :
         {Stops{{kRed, 0}}, Stops(9, {kRed, 50}), Stops{{kRed, 50}, {kBlue, 40}}, Stops{{kRed, 0}, {kBlue, 100.5f}}})
        EXPECT_FALSE(fill.SetGradientStops(bad)) << bad.size();
    EXPECT_EQ(fill.gradientColor1, kGreen);

    // A fill without a record has only the classic two.
    CVLBrushInfo loose;
    EXPECT_FALSE(loose.SetGradientStops({{kRed, 0}, {kGreen, 50}, {kBlue, 100}}));
    EXPECT_TRUE(loose.SetGradientStops({{kRed, 0}, {kBlue, 100}}));
    EXPECT_EQ(loose.gradientColor1, kRed);
}

TEST(GradientFillTest, MiddleStopsCountForOpacityAndSameness)
{
    CVLParams a;
    CVLParams b;
    for (CVLParams* p : {&a, &b}) {
        p->textFill.fillType = CVLBrushInfo::kGradient;
        p->textFill.alphaAllowed = 1;
        ASSERT_TRUE(p->textFill.SetGradientStops({{kRed, 0}, {kGreen, 50}, {kBlue, 100}}));
    }
    EXPECT_TRUE(a.textFill.IsOpaque());
    EXPECT_TRUE(a.textFill.IsSame(b.textFill));
    ASSERT_TRUE(b.textFill.SetGradientStops({{kRed, 0}, {0x8000ff00, 50}, {kBlue, 100}}));
    EXPECT_FALSE(b.textFill.IsOpaque());
    EXPECT_FALSE(a.textFill.IsSame(b.textFill));
    ASSERT_TRUE(b.textFill.SetGradientStops({{kRed, 0}, {kGreen, 50}, {kBlue, 100}}));
    b.extra.textGradient.angle = 30;
    EXPECT_FALSE(a.textFill.IsSame(b.textFill));
    EXPECT_FALSE(a.IsSame(b));
}

TEST(GradientFillTest, AnglesNormaliseIntoOneTurn)
{
    for (const auto& [in, out] : std::vector<std::pair<float, float>>{
             {0, 0}, {-0.0f, 0}, {90, 90}, {360, 0}, {-90, 270}, {725, 5}, {-1e-9f, 0}})
        EXPECT_EQ(CVLGradientExtra::NormalizeAngle(in), out) << in;
    EXPECT_FALSE(std::signbit(CVLGradientExtra::NormalizeAngle(-0.0f)));
}

}  // namespace
}  // namespace vitrelle
