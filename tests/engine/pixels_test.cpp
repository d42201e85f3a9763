// SPDX-License-Identifier: MIT
#include "render.h"
#include "support/failure_images.h"
#include "support/ink.h"

#include <gtest/gtest.h>

namespace vitrelle {
namespace {

using test::CInkBox;
using test::FindInk;
using test::IsOpaque;

// Renders short texts and judges the bitmaps by their pixels, then checks the choice of text hint
// without rendering. A picture test sets up CVLParams, renders through the fixture, and either
// finds the box around one colour with FindInk or reads single pixels. Layers get distinct pure
// colours, so the box of a colour is the extent of a layer. Blended edge pixels match no pure
// colour exactly, which is why many distances allow one pixel either way.
constexpr ARGB kRed = 0xffff0000;
constexpr ARGB kBlue = 0xff0000ff;
// Also the default text colour, so tests that set no fill colour find their glyphs by it.
constexpr ARGB kBlack = 0xff000000;

// Edge pixels mix the glyph's antialiasing with the outline under it: judge them by the hue.
bool Reddish(ARGB c)
{
    // Red half covered by black, 0xff800000, passes with red at 128. An even mix of red and blue,
    // 0xff800080, fails on its blue.
    return IsOpaque(c) && RedOf(c) > 100 && BlueOf(c) < 40 && GreenOf(c) < 40;
}
// The mirror of Reddish. No colour passes both, since one needs blue above 100 and the other below
// 40.
bool Bluish(ARGB c)
{
    return IsOpaque(c) && BlueOf(c) > 100 && RedOf(c) < 40 && GreenOf(c) < 40;
}

class PixelsTest : public ::testing::Test {
protected:
    // Pass geo when a test needs to know where the lines lie; the other tests leave it null.
    std::shared_ptr<CVLBitmap> RenderText(std::u16string_view text, CVLParams& p, CVLRenderGeometry* geo = nullptr)
    {
        auto image = Render(context, text, p, geo);
        // The picture is kept before the test checks anything, so one that stops at a failed
        // ASSERT still has it for TearDown, which runs even then.
        renders.Keep(image);
        return image;
    }
    void TearDown() override { renders.SaveIfFailed(); }

    // GoogleTest builds a new fixture for each test, so the context is shared by the renders of
    // one test but never between tests.
    CVLRenderContext context;
    test::CFailureImages renders;
};

// A full block glyph covers most of a line's height: its top ink row lies near the line's top.
TEST_F(PixelsTest, GradientRunsFromColourOneAtTheTopToColourTwoAtTheBottomOfEveryLine)
{
    CVLParams p;
    p.fontName = u"DejaVu Sans";
    p.fontSize = 40;
    p.lineSpacing = 150;
    p.textFill.fillType = CVLBrushInfo::kGradient;
    p.textFill.gradientColor1 = kRed;
    p.textFill.gradientColor2 = kBlue;
    CVLRenderGeometry geo;
    auto image = RenderText(u"█\n█", p, &geo);
    ASSERT_TRUE(image && image->IsValid());
    for (int line = 0; line < 2; ++line) {
        // The first line is centred on originY, so its top is half a line height above; each
        // further line lies one step lower.
        const int top = int(geo.originY - geo.halfH + line * geo.step);
        const int x = int(geo.originX);  // inside the block glyph
        int first = -1, last = -1;
        // Only opaque rows count, which leaves out the glyph's soft upper and lower edges. Both
        // ends stay -1 if the line has no ink.
        for (int y = top; y < top + int(geo.maxH); ++y)
            if (IsOpaque(image->GetPixel(x, y))) {
                if (first < 0)
                    first = y;
                last = y;
            }
        ASSERT_GE(first, 0) << "line " << line;
        // One row in from either end, clear of edge blending. The glyph does not fill the whole
        // line, so its ends are already mixtures and are compared by which colour dominates. A
        // single gradient across both lines would end the first one about half way between the
        // colours.
        const ARGB high = image->GetPixel(x, first + 1), low = image->GetPixel(x, last - 1);
        EXPECT_GT(RedOf(high), BlueOf(high)) << "line " << line;
        EXPECT_GT(BlueOf(low), RedOf(low)) << "line " << line;
        EXPECT_LT(RedOf(low), RedOf(high)) << "line " << line;
    }
}

TEST_F(PixelsTest, OutlineRingSurroundsTheGlyphsByItsWidth)
{
    for (float width : {1.0f, 2.0f}) {
        CVLParams p;
        p.fontName = u"DejaVu Sans";
        p.SetStyle(1);
        p.outlineColor = kRed;
        p.outlineWidth = width;
        auto image = RenderText(u"█", p);
        ASSERT_TRUE(image);
        // Exact black finds the solid glyph, while the next box takes in any pixel with alpha,
        // even the faint fringe of the outline.
        const CInkBox glyph = FindInk(*image, [](ARGB c) { return c == kBlack; });
        const CInkBox all = FindInk(*image, [](ARGB c) { return AlphaOf(c) > 0; });
        ASSERT_FALSE(glyph.empty());
        // The block's solid interior stays the glyph colour; the outline lies width pixels around it.
        EXPECT_NEAR(glyph.left - all.left, width, 1) << width;
        EXPECT_NEAR(all.right - glyph.right, width, 1) << width;
        EXPECT_NEAR(glyph.top - all.top, width, 1) << width;
        EXPECT_NEAR(all.bottom - glyph.bottom, width, 1) << width;
        // Half way down the block, the row is clear of the corners. With width 2 the sampled
        // column is the outer one of the ring.
        const int midY = (glyph.top + glyph.bottom) / 2;
        EXPECT_TRUE(Reddish(image->GetPixel(glyph.left - int(width), midY))) << width;
    }
}

TEST_F(PixelsTest, SecondOutlineLiesOutsideTheFirst)
{
    CVLParams p;
    p.fontName = u"DejaVu Sans";
    p.SetStyle(2);
    p.textFill.color = kBlack;
    p.outlineColor = kRed;
    p.outline2Color = kBlue;
    p.outlineWidth = 2;
    p.outline2Width = 2;
    auto image = RenderText(u"█", p);
    ASSERT_TRUE(image);
    const CInkBox glyph = FindInk(*image, [](ARGB c) { return c == kBlack; });
    const CInkBox ring1 = FindInk(*image, [](ARGB c) { return c == kRed; });
    const CInkBox ring2 = FindInk(*image, [](ARGB c) { return c == kBlue; });
    // Rings are hollow, but FindInk gives their outer box, so the difference between two boxes is
    // the width of the ring between them.
    EXPECT_NEAR(glyph.left - ring1.left, 2, 1);
    EXPECT_NEAR(ring1.left - ring2.left, 2, 1);
    EXPECT_NEAR(ring2.bottom - ring1.bottom, 2, 1);
    const int midY = (glyph.top + glyph.bottom) / 2;
    // With both widths at 2, columns 1 and 2 left of the glyph belong to the first ring and
    // columns 3 and 4 to the second.
    EXPECT_TRUE(Reddish(image->GetPixel(glyph.left - 1, midY)));
    EXPECT_TRUE(Bluish(image->GetPixel(glyph.left - 4, midY)));
}

TEST_F(PixelsTest, ShadowsLieAtTheirOffsetsUnderTheGlyphs)
{
    CVLParams p;
    p.fontName = u"DejaVu Sans";
    p.SetStyle(4);
    p.shadowFill.color = kRed;
    p.shadowOffsetX = 3;
    p.shadowOffsetY = 3;
    p.shadow2Fill.color = kBlue;
    p.shadow2OffsetX = 8;
    p.shadow2OffsetY = 6;
    auto image = RenderText(u"L", p);
    ASSERT_TRUE(image);
    const CInkBox glyph = FindInk(*image, [](ARGB c) { return c == kBlack; });
    const CInkBox shadow1 = FindInk(*image, [](ARGB c) { return c == kRed; });
    const CInkBox shadow2 = FindInk(*image, [](ARGB c) { return c == kBlue; });
    ASSERT_FALSE(glyph.empty() || shadow1.empty() || shadow2.empty());
    // Measured at the right and bottom, where positive offsets push the shadows out from under the
    // glyph. The second reaches 8 and 6 pixels, past the first at 3 and 3, so neither hides the
    // other's edge there.
    EXPECT_EQ(shadow1.right - glyph.right, 3);
    EXPECT_EQ(shadow1.bottom - glyph.bottom, 3);
    EXPECT_EQ(shadow2.right - glyph.right, 8);
    EXPECT_EQ(shadow2.bottom - glyph.bottom, 6);
}

TEST_F(PixelsTest, ShadowOffsetStaysInPixelsWhenStretched)
{
    CVLParams p;
    p.fontName = u"DejaVu Sans";
    p.SetStyle(3);
    p.aspect = 2;
    p.shadowFill.color = kRed;
    p.shadowOffsetX = 5;
    p.shadowOffsetY = 0;
    auto image = RenderText(u"I", p);
    ASSERT_TRUE(image);
    const CInkBox glyph = FindInk(*image, [](ARGB c) { return c == kBlack; });
    const CInkBox shadow = FindInk(*image, [](ARGB c) { return c == kRed; });
    // If the offset were stretched with the text, an aspect of 2 would turn 5 into 10.
    EXPECT_EQ(shadow.right - glyph.right, 5);
}

TEST_F(PixelsTest, ShadowOfAQuarterTurnStaysInsideTheCanvas)
{
    CVLParams p;
    p.SetStyle(3);
    p.rotation = 90;
    p.shadowFill.color = kRed;
    p.shadowOffsetX = 10;
    p.shadowOffsetY = 10;
    auto image = RenderText(u"Shadow", p);
    ASSERT_TRUE(image);
    const CInkBox shadow = FindInk(*image, [](ARGB c) { return c == kRed; });
    // The box has to hold ink before its edges mean anything. A shadow cut off by the canvas would
    // touch the outermost row or column, so one free pixel is required on each side.
    ASSERT_FALSE(shadow.empty());
    EXPECT_GT(shadow.left, 0);
    EXPECT_GT(shadow.top, 0);
    EXPECT_LT(shadow.right, image->Width() - 1);
    EXPECT_LT(shadow.bottom, image->Height() - 1);
}

TEST_F(PixelsTest, TranslucentFillStaysTranslucentOnlyWhenAllowed)
{
    CVLParams p;
    p.textFill.color = 0x80ff0000;
    auto image = RenderText(u"█", p);
    ASSERT_TRUE(image);
    EXPECT_FALSE(FindInk(*image, [](ARGB c) { return test::IsNear(c, 0x80ff0000, 1); }).empty());
    // Nothing may exceed 0x80 by more than the rounding step. Painting the fill twice over itself
    // would give about 0xc0.
    EXPECT_TRUE(FindInk(*image, [](ARGB c) { return AlphaOf(c) > 0x81; }).empty());
    p.SetStyle(1);  // decorated glyphs are opaque
    p.outlineWidth = -1;
    image = RenderText(u"█", p);
    // SetStyle(1) withdrew the fill's alpha permission, so its 0x80 is ignored. The outline keeps
    // its default white, so opaque red can only be the fill.
    EXPECT_FALSE(FindInk(*image, [](ARGB c) { return c == kRed; }).empty());
}

TEST_F(PixelsTest, CanvasFillCoversMarginsToo)
{
    CVLParams p;
    p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = 5;
    p.canvasFill.fillType = CVLBrushInfo::kGradient;
    p.canvasFill.gradientColor1 = kRed;
    p.canvasFill.gradientColor2 = kBlue;
    // Invisible text leaves only the canvas fill in the picture. The sampled corners lie inside
    // the 5 pixel margins.
    p.textFill.color = 0x00000000;
    auto image = RenderText(u"canvas", p);
    ASSERT_TRUE(image);
    EXPECT_TRUE(test::IsNear(image->GetPixel(0, 0), kRed, 8));
    EXPECT_TRUE(test::IsNear(image->GetPixel(image->Width() - 1, image->Height() - 1), kBlue, 8));
}

TEST(TextHintTest, FollowsTheCanvasOpacityAndQuality)
{
    struct Case {
        const char* name;
        void (*setup)(CVLParams&);
        CVLTextHint hint;
    };
    // An opaque canvas gives ClearTypeGridFit. Otherwise quality decides: 1 gives AntiAlias, 0 and
    // 5 give AntiAliasGridFit. Alpha 0xfe already counts as translucent, and a canvas whose alpha
    // is not allowed counts as opaque although its colour is 0x00000000.
    const Case cases[] = {
        {"default smooth", [](CVLParams&) {}, CVLTextHint::AntiAlias},
        {"sharp", [](CVLParams& p) { p.quality = 0; }, CVLTextHint::AntiAliasGridFit},
        {"other quality", [](CVLParams& p) { p.quality = 5; }, CVLTextHint::AntiAliasGridFit},
        {"opaque colour", [](CVLParams& p) { p.canvasFill.color = 0xff102030; }, CVLTextHint::ClearTypeGridFit},
        {"translucent colour", [](CVLParams& p) { p.canvasFill.color = 0xfe102030; }, CVLTextHint::AntiAlias},
        {"alpha not allowed", [](CVLParams& p) { p.canvasFill.alphaAllowed = 0; }, CVLTextHint::ClearTypeGridFit},
        {"opaque gradient",
         [](CVLParams& p) {
             // With a gradient the two gradient colours decide, and the transparent default in
             // color no longer matters.
             p.canvasFill.fillType = 1;
             p.canvasFill.gradientColor1 = p.canvasFill.gradientColor2 = 0xff000000;
         },
         CVLTextHint::ClearTypeGridFit},
        {"half translucent gradient",
         [](CVLParams& p) {
             p.canvasFill.fillType = 1;
             // Lowering the second colour alone is enough to lose ClearTypeGridFit.
             p.canvasFill.gradientColor2 = 0x10000000;
         },
         CVLTextHint::AntiAlias},
        {"unknown fill kind", [](CVLParams& p) { p.canvasFill.fillType = 9; }, CVLTextHint::ClearTypeGridFit},
    };
    for (const auto& c : cases) {
        CVLParams p;
        c.setup(p);
        EXPECT_EQ(ChooseTextHint(p), c.hint) << c.name;
    }
}

}  // namespace
}  // namespace vitrelle
