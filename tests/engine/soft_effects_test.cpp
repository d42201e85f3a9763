// SPDX-License-Identifier: MIT
// Blurred shadows and the glow as the renderer draws them: the canvas grows so that nothing is cut
// off (also turned), colours keep their hue where the blur thins them out, the glow lies beneath
// the text, and without them every image is the hard one.
#include "gfx/blur.h"
#include "render.h"
#include "support/ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vitrelle {
namespace {

const std::u16string kText = u"影 Soft\nぼかし";

void UseTestStyle(CVLParams& p, int style)
{
    p.fontName = u"IPAGothic";
    p.fontSize = 24;
    p.SetStyle(style);
    p.textFill.color = 0xFF202020;
    p.shadowFill.color = 0xFF3060C0;
    p.shadow2Fill.color = 0xFFC03030;
    p.shadowOffsetX = 3;
    p.shadowOffsetY = 4;
    p.shadow2OffsetX = -5;
    p.shadow2OffsetY = 2;
}

std::shared_ptr<CVLBitmap> RenderWithMargin(const CVLParams& from, int margin, CVLRenderGeometry* geometry = nullptr)
{
    CVLParams p;
    p.CopyFrom(from);
    p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = margin;
    CVLRenderContext context;
    return Render(context, kText, p, geometry);
}

// The picture without margins is the picture with them, cut out of it: nothing was clipped.
void ExpectNothingCutOff(const CVLParams& p)
{
    constexpr int kMargin = 20;
    const auto tight = RenderWithMargin(p, 0);
    const auto roomy = RenderWithMargin(p, kMargin);
    ASSERT_TRUE(tight && roomy);
    ASSERT_EQ(roomy->Width(), tight->Width() + 2 * kMargin);
    ASSERT_EQ(roomy->Height(), tight->Height() + 2 * kMargin);
    int differing = 0;
    for (int y = 0; y < roomy->Height(); ++y)
        for (int x = 0; x < roomy->Width(); ++x)
            differing += roomy->GetPixel(x, y) != tight->GetPixel(x - kMargin, y - kMargin);
    EXPECT_EQ(differing, 0) << "the blur was cut off at the canvas's edge";
}

struct ShadowCase {
    const char* label;
    int style;
    int blur;
    int blur2;
    float rotation;
    bool vertical;
};

class SoftShadowTest : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(SoftShadowTest, TheCanvasGrowsByTheBlursReachAndNothingIsCutOff)
{
    const ShadowCase& c = GetParam();
    CVLParams hard;
    UseTestStyle(hard, c.style);
    hard.rotation = c.rotation;
    hard.direction = c.vertical ? CVLParams::kVertical : CVLParams::kHorizontal;
    CVLParams soft;
    soft.CopyFrom(hard);
    soft.extra.shadowBlur = c.blur;
    soft.extra.shadow2Blur = c.blur2;
    ExpectNothingCutOff(soft);

    const auto hardImage = RenderWithMargin(hard, 0);
    const auto softImage = RenderWithMargin(soft, 0);
    ASSERT_TRUE(hardImage && softImage);
    const auto anyInk = [](ARGB c) { return AlphaOf(c) != 0; };
    const test::CInkBox hardInk = test::FindInk(*hardImage, anyInk);
    const test::CInkBox softInk = test::FindInk(*softImage, anyInk);
    // The soft shadows reach out by up to the reach of their blur on each side (less where the
    // text or a hard shadow lies further out, and their outermost tails round to nothing).
    const int reach = BlurReach(std::max(c.blur, c.blur2));
    EXPECT_GE(softInk.Width(), hardInk.Width() + reach / 2) << test::SaveForInspection(*softImage, c.label);
    EXPECT_LE(softInk.Width(), hardInk.Width() + 2 * reach + 4);
    EXPECT_GE(softInk.Height(), hardInk.Height() + reach / 2);
    EXPECT_LE(softInk.Height(), hardInk.Height() + 2 * reach + 4);
    if (c.rotation == 0 && c.blur2 == 0) {
        // The shadow's offset lies inside the blur's reach: each side grows by the reach alone.
        EXPECT_EQ(softImage->Width(), hardImage->Width() + 2 * reach);
        EXPECT_EQ(softImage->Height(), hardImage->Height() + 2 * reach);
    }
}

INSTANTIATE_TEST_SUITE_P(Shadows, SoftShadowTest,
                         ::testing::Values(ShadowCase{"Shadow", CVLParams::kShadow, 8, 0, 0, false},
                                           ShadowCase{"ShadowTurned", CVLParams::kShadow, 12, 0, 30, false},
                                           ShadowCase{"ShadowVertical", CVLParams::kShadow, 6, 0, 0, true},
                                           ShadowCase{"TwoShadowsBothSoft", CVLParams::kShadow2, 5, 10, 0, false},
                                           ShadowCase{"SecondShadowSoftTurned", CVLParams::kShadow2, 0, 9, -75, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Premultiplied blurring: where the shadow thins out it keeps its colour instead of darkening
// towards the transparent black around it.
TEST(SoftShadowColourTest, TheShadowKeepsItsColourWhereItThinsOut)
{
    CVLParams p;
    UseTestStyle(p, CVLParams::kShadow);
    p.textFill.color = p.shadowFill.color = 0xFFFF4000;
    p.extra.shadowBlur = 15;
    const auto image = RenderWithMargin(p, 0);
    ASSERT_TRUE(image);
    int thin = 0;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x) {
            const ARGB c = image->GetPixel(x, y);
            if (AlphaOf(c) < 32 || AlphaOf(c) == 255)
                continue;
            ++thin;
            ASSERT_TRUE(test::IsNear(c | 0xFF000000, 0xFFFF4000, 8)) << std::hex << c << " at " << x << "," << y;
        }
    EXPECT_GT(thin, 100);
}

// A shadow in one colour, and a glow around glyphs, are drawn and blurred as coverage alone (one
// byte a pixel); a shadow in a gradient, and a glow around outlines, keep all four channels.
struct LayerCase {
    const char* label;
    int style;
    bool gradientShadow;
    int glowRadius;
    int coverageLayers;
};

class ShadowLayerTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(ShadowLayerTest, OneColourIsBlurredAsCoverage)
{
    const LayerCase& c = GetParam();
    CVLParams p;
    UseTestStyle(p, c.style);
    p.extra.shadowBlur = 6;
    p.extra.shadow2Blur = 30;
    p.extra.glowRadius = c.glowRadius;
    p.extra.glowColor = c.glowRadius > 0 ? 0xFFFFD700 : 0;
    if (c.gradientShadow) {
        p.shadowFill.fillType = CVLBrushInfo::kGradient;
        p.shadowFill.gradientColor1 = 0xFFE02040;
        p.shadowFill.gradientColor2 = 0xFF20C0FF;
    }
    const std::uint64_t before = CoverageLayerRuns();
    const auto image = RenderWithMargin(p, 0);
    ASSERT_TRUE(image && image->IsValid());
    EXPECT_EQ(CoverageLayerRuns() - before, std::uint64_t(c.coverageLayers));
}

INSTANTIATE_TEST_SUITE_P(Layers, ShadowLayerTest,
                         ::testing::Values(LayerCase{"OneShadow", CVLParams::kShadow, false, 0, 1},
                                           LayerCase{"TwoShadowsAndAGlow", CVLParams::kShadow2, false, 8, 3},
                                           LayerCase{"GradientShadowAndSecondShadow", CVLParams::kShadow2, true, 0, 1},
                                           LayerCase{"GlowAroundOutlines", CVLParams::kOutline, false, 8, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// Blur settings the record's style does not draw change nothing, nor does a glow colour without a
// radius; a radius of 0 is the hard shadow.
struct UnchangedCase {
    const char* label;
    int style;
    int blur;
    int blur2;
    std::uint32_t glowColour;
};

class UnchangedImageTest : public ::testing::TestWithParam<UnchangedCase> {};

TEST_P(UnchangedImageTest, IsTheImageWithoutTheSetting)
{
    const UnchangedCase& c = GetParam();
    CVLParams plainRecord;
    UseTestStyle(plainRecord, c.style);
    CVLParams changed;
    changed.CopyFrom(plainRecord);
    changed.extra.shadowBlur = c.blur;
    changed.extra.shadow2Blur = c.blur2;
    changed.extra.glowColor = c.glowColour;
    const auto expected = RenderWithMargin(plainRecord, 2);
    const auto got = RenderWithMargin(changed, 2);
    ASSERT_TRUE(expected && got);
    ASSERT_EQ(got->Width(), expected->Width());
    ASSERT_EQ(got->Height(), expected->Height());
    EXPECT_EQ(got->StraightPixels(), expected->StraightPixels());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnchangedImageTest,
    ::testing::Values(UnchangedCase{"SecondShadowBlurWithOneShadow", CVLParams::kShadow, 0, 40, 0xFFFFFFFF},
                      UnchangedCase{"ShadowBlurWithAnOutline", CVLParams::kOutline, 30, 30, 0xFFFFFFFF},
                      UnchangedCase{"ShadowBlurWhenPlain", CVLParams::kPlain, 30, 0, 0xFFFFFFFF},
                      UnchangedCase{"GlowColourWithoutRadius", CVLParams::kOutline2, 0, 0, 0xFF00FF00},
                      UnchangedCase{"ZeroBlursAndGlowColour", CVLParams::kShadow2, 0, 0, 0x80102030}),
    [](const auto& info) { return std::string(info.param.label); });

struct GlowCase {
    const char* label;
    int style;
    std::uint32_t colour;
    int radius;
    float rotation;
};

class GlowTest : public ::testing::TestWithParam<GlowCase> {};

// The glow lies beneath the text, around it, in its own colour; the canvas grows for it.
TEST_P(GlowTest, AppearsAroundTheTextAndBeneathIt)
{
    const GlowCase& c = GetParam();
    CVLParams without;
    UseTestStyle(without, c.style);
    without.rotation = c.rotation;
    CVLParams with;
    with.CopyFrom(without);
    with.extra.glowColor = c.colour;
    with.extra.glowRadius = c.radius;
    ExpectNothingCutOff(with);

    CVLRenderGeometry beforeGeometry;
    CVLRenderGeometry afterGeometry;
    const auto before = RenderWithMargin(without, 0, &beforeGeometry);
    const auto after = RenderWithMargin(with, 0, &afterGeometry);
    ASSERT_TRUE(before && after);
    const int reach = BlurReach(c.radius);
    if (c.style != CVLParams::kShadow && c.rotation == 0) {
        ASSERT_EQ(after->Width(), before->Width() + 2 * reach);
        ASSERT_EQ(after->Height(), before->Height() + 2 * reach);
    }
    // Both origins lie on whole pixels.
    const int dx = int(afterGeometry.originX - beforeGeometry.originX);
    const int dy = int(afterGeometry.originY - beforeGeometry.originY);
    int opaqueKept = 0;
    int glowing = 0;
    int strongest = 0;
    for (int y = 0; y < after->Height(); ++y)
        for (int x = 0; x < after->Width(); ++x) {
            const ARGB was = before->GetPixel(x - dx, y - dy);
            const ARGB now = after->GetPixel(x, y);
            if (AlphaOf(was) == 255) {
                // Opaque text and outlines cover the glow (where two edges make a pixel opaque
                // only after rounding, a trace may show).
                ASSERT_TRUE(test::IsNear(now, was, 2))
                    << std::hex << now << " " << was << " at " << std::dec << x << "," << y;
                ++opaqueKept;
            } else if (AlphaOf(was) == 0 && AlphaOf(now) >= 24) {
                ++glowing;
                strongest = std::max(strongest, int(AlphaOf(now)));
                ASSERT_TRUE(test::IsNear(now | 0xFF000000, c.colour | 0xFF000000, 10))
                    << std::hex << now << " at " << std::dec << x << "," << y;
            }
        }
    EXPECT_GT(opaqueKept, 100);
    EXPECT_GT(glowing, 4 * reach * 10) << test::SaveForInspection(*after, c.label);
    // The spread glow reaches the colour's own opacity next to the text, never beyond it.
    EXPECT_GE(strongest, int(AlphaOf(c.colour)) * 3 / 4);
    EXPECT_LE(strongest, int(AlphaOf(c.colour)));
}

INSTANTIATE_TEST_SUITE_P(Glows, GlowTest,
                         ::testing::Values(GlowCase{"Plain", CVLParams::kPlain, 0xFFFFD700, 10, 0},
                                           GlowCase{"PlainTurned", CVLParams::kPlain, 0xFF80FFFF, 8, 25},
                                           GlowCase{"Translucent", CVLParams::kPlain, 0x8000C0FF, 6, 0},
                                           GlowCase{"AroundTheOutlines", CVLParams::kOutline2, 0xFF40FF40, 8, 0},
                                           GlowCase{"UnderAShadow", CVLParams::kShadow, 0xFFFF60FF, 12, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vitrelle
