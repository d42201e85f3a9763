#include "render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vitrelle {
namespace {

// Renders with a record prepared by the case and reports the geometry, checking that the
// bitmap has the reported size.
struct Rendered {
    std::shared_ptr<CVLBitmap> image;
    CVLRenderGeometry geo;
};

class GeometryTest : public ::testing::Test {
protected:
    Rendered RenderText(std::u16string_view text, CVLParams& p)
    {
        Rendered r;
        r.image = Render(context, text, p, &r.geo);
        if (r.image && r.image->IsValid()) {
            EXPECT_EQ(r.image->Width(), r.geo.width);
            EXPECT_EQ(r.image->Height(), r.geo.height);
        }
        return r;
    }
    // The box Pango gives one line with the record's font.
    CVLSizeF Measure(std::u16string_view line, const CVLParams& p)
    {
        auto font = CreateFontWithFallback(p.fontName, p.fontSize, p.FontStyleBits(), CVLFontUnit::Point);
        return context.Measuring().MeasureString(line, *font, p.MakeStringFormat());
    }
    // Canvas size without rotation, straight from the block size and the extents.
    static int Unrotated(float size, float half, float before, float after, int m1, int m2)
    {
        return m1 + m2 + int(std::ceil(half + before)) + int(std::ceil(size - half + after));
    }

    CVLRenderContext context;
};

TEST_F(GeometryTest, BlockSizeFollowsTheWidestAndTallestMeasuredLine)
{
    CVLParams p;
    p.fontName = u"DejaVu Sans";
    const auto r = RenderText(u"short\nthe longest line\nmid", p);
    ASSERT_TRUE(r.image && r.image->IsValid());
    const CVLSizeF longest = Measure(u"the longest line", p);
    EXPECT_FLOAT_EQ(r.geo.maxW, longest.width);
    EXPECT_FLOAT_EQ(r.geo.maxH, longest.height);
    EXPECT_EQ(r.geo.width, Unrotated(r.geo.W, r.geo.halfW, 0, 0, 0, 0));
    EXPECT_EQ(r.geo.height, Unrotated(r.geo.H, r.geo.halfH, 0, 0, 0, 0));
    EXPECT_NEAR(r.geo.width, longest.width, 1.0);
}

TEST_F(GeometryTest, LineSpacingSetsThePitch)
{
    struct Case {
        float spacing;
        bool stacked;  // all lines on top of each other
    };
    for (const Case c : {Case{100, false}, Case{250, false}, Case{50, false}, Case{0, true}, Case{-40, true}}) {
        CVLParams p;
        p.lineSpacing = c.spacing;
        const auto r = RenderText(u"Ag\nAg\nAg", p);
        ASSERT_TRUE(r.image) << c.spacing;
        const float expectedStep = c.stacked ? 0.0f : std::ceil(c.spacing / 100.0f * r.geo.maxH);
        EXPECT_EQ(r.geo.step, expectedStep) << c.spacing;
        EXPECT_FLOAT_EQ(r.geo.H, 2 * expectedStep + r.geo.maxH) << c.spacing;
        EXPECT_EQ(r.geo.height, Unrotated(r.geo.H, std::floor(r.geo.H / 2), 0, 0, 0, 0)) << c.spacing;
    }
}

TEST_F(GeometryTest, AspectWidensTheBlockButNotMarginsOrExtents)
{
    CVLParams p;
    p.SetStyle(1);
    p.outlineWidth = 2;
    p.marginLeft = 3;
    p.marginRight = 4;
    const auto one = RenderText(u"Stretch", p);
    p.aspect = 2;
    const auto two = RenderText(u"Stretch", p);
    ASSERT_TRUE(one.image && two.image);
    EXPECT_FLOAT_EQ(two.geo.W, 2 * one.geo.maxW);
    EXPECT_EQ(two.geo.width, Unrotated(two.geo.W, two.geo.halfW, 2, 2, 3, 4));
    EXPECT_EQ(two.geo.height, one.geo.height);
}

TEST_F(GeometryTest, DecorationExtentsGrowTheCanvasPerStyle)
{
    struct Case {
        const char* name;
        void (*setup)(CVLParams&);
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {"plain", [](CVLParams& p) { p.SetStyle(0); }, 0, 0, 0, 0},
        {"outline 1", [](CVLParams& p) { p.SetStyle(1); }, 1, 1, 1, 1},
        {"outline 2.5", [](CVLParams& p) { p.SetStyle(1); p.outlineWidth = 2.5f; }, 2.5f, 2.5f, 2.5f, 2.5f},
        {"negative outline", [](CVLParams& p) { p.SetStyle(1); p.outlineWidth = -1.5f; }, 1.5f, 1.5f, 1.5f, 1.5f},
        {"two outlines", [](CVLParams& p) { p.SetStyle(2); }, 2, 2, 2, 2},
        {"shadow left", [](CVLParams& p) { p.SetStyle(3); p.shadowOffsetX = -2; p.shadowOffsetY = 0; }, 2, 0, 0, 0},
        {"two shadows", [](CVLParams& p) {
             p.SetStyle(4);
             p.shadowOffsetX = p.shadowOffsetY = 3;
             p.shadow2OffsetX = p.shadow2OffsetY = 5;
         }, 0, 0, 8, 8},
        {"default two shadows", [](CVLParams& p) { p.SetStyle(4); }, 1, 1, 1, 1},
        {"unknown style", [](CVLParams& p) { p.SetStyle(7); p.outlineWidth = 9; }, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CVLParams p;
        c.setup(p);
        const DecorationExtents e = ComputeDecorationExtents(p);
        EXPECT_EQ(e.left, c.left) << c.name;
        EXPECT_EQ(e.top, c.top) << c.name;
        EXPECT_EQ(e.right, c.right) << c.name;
        EXPECT_EQ(e.bottom, c.bottom) << c.name;
        const auto r = RenderText(u"Decor", p);
        ASSERT_TRUE(r.image) << c.name;
        EXPECT_EQ(r.geo.width, Unrotated(r.geo.W, r.geo.halfW, c.left, c.right, 0, 0)) << c.name;
        EXPECT_EQ(r.geo.height, Unrotated(r.geo.H, r.geo.halfH, c.top, c.bottom, 0, 0)) << c.name;
    }
}

TEST_F(GeometryTest, MarginsAddToTheCanvas)
{
    CVLParams p;
    const auto bare = RenderText(u"Margins", p);
    p.marginLeft = 10;
    p.marginTop = 20;
    p.marginRight = 30;
    p.marginBottom = 40;
    const auto padded = RenderText(u"Margins", p);
    ASSERT_TRUE(bare.image && padded.image);
    EXPECT_EQ(padded.geo.width, bare.geo.width + 40);
    EXPECT_EQ(padded.geo.height, bare.geo.height + 60);
    EXPECT_FLOAT_EQ(padded.geo.originX, bare.geo.originX + 10);
    EXPECT_FLOAT_EQ(padded.geo.originY, bare.geo.originY + 20);
}

TEST_F(GeometryTest, QuarterTurnSwapsTheCanvasSides)
{
    CVLParams p;
    const auto flat = RenderText(u"Rotate me\nplease", p);
    p.rotation = 90;
    const auto turned = RenderText(u"Rotate me\nplease", p);
    ASSERT_TRUE(flat.image && turned.image);
    EXPECT_NEAR(turned.geo.width, flat.geo.height, 1);
    EXPECT_NEAR(turned.geo.height, flat.geo.width, 1);
}

TEST_F(GeometryTest, ThirtyDegreesBoundsTheRotatedCorners)
{
    CVLParams p;
    p.rotation = 30;
    const auto r = RenderText(u"Tilted text", p);
    ASSERT_TRUE(r.image);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // The rotated bounding box of a W x H block.
    EXPECT_NEAR(r.geo.width, r.geo.W * c + r.geo.H * s, 2.0);
    EXPECT_NEAR(r.geo.height, r.geo.W * s + r.geo.H * c, 2.0);
}

TEST_F(GeometryTest, UnknownStyleDrawsTheCanvasAlone)
{
    CVLParams p;
    p.SetStyle(9);
    p.canvasFill.color = 0x80ff0000;
    const auto r = RenderText(u"Hidden", p);
    ASSERT_TRUE(r.image && r.image->IsValid());
    CVLParams plain;
    const auto reference = RenderText(u"Hidden", plain);
    EXPECT_EQ(r.geo.width, reference.geo.width);
    for (ARGB px : r.image->StraightPixels())
        ASSERT_EQ(px, 0x80ff0000u);
}

TEST_F(GeometryTest, EmptyTextGivesNoImageAndLoneLineBreakGivesNoneEither)
{
    CVLParams p;
    EXPECT_EQ(RenderText(u"", p).image, nullptr);
    // One empty line has no width: the canvas is under a pixel wide.
    EXPECT_EQ(RenderText(u"\n", p).image, nullptr);
    p.SetStyle(1);
    const auto outlined = RenderText(u"\n", p);  // but the outline's room makes a canvas
    ASSERT_TRUE(outlined.image);
    EXPECT_EQ(outlined.geo.width, 2);
}

TEST_F(GeometryTest, OtherDirectionsRenderNothing)
{
    CVLParams p;
    p.direction = 2;
    EXPECT_EQ(RenderText(u"text", p).image, nullptr);
}

}  // namespace
}  // namespace vitrelle
