// SPDX-License-Identifier: MIT
#include "render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vitrelle {
namespace {

// Renders with a record prepared by the case and reports the geometry, checking that the
// bitmap has the reported size.
struct Rendered {
    // Null when there is nothing to render, such as empty text. It can also be set but invalid, so
    // tests that read pixels check both.
    std::shared_ptr<CVLBitmap> image;
    CVLRenderGeometry geo;
};

// One context serves both rendering and measuring, so a line measured here can be compared
// directly with the geometry a render reports.
class GeometryTest : public ::testing::Test {
protected:
    Rendered RenderText(std::u16string_view text, CVLParams& p)
    {
        Rendered r;
        r.image = Render(context, text, p, &r.geo);
        // The sizes are compared only for a valid bitmap. A null or failed result goes back to the
        // caller, because some tests expect exactly that.
        if (r.image && r.image->IsValid()) {
            EXPECT_EQ(r.image->Width(), r.geo.width);
            EXPECT_EQ(r.image->Height(), r.geo.height);
        }
        return r;
    }
    // The box Pango gives one line with the record's font.
    CVLSizeF Measure(std::u16string_view line, const CVLParams& p)
    {
        // Name, size, style bits and format all come from the record, so the measured box rests on
        // the same settings as the render.
        auto font = CreateFontWithFallback(p.fontName, p.fontSize, p.FontStyleBits(), CVLFontUnit::Point);
        return context.Measuring().MeasureString(line, *font, p.MakeStringFormat());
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
    // The canvas has whole pixels while the measured width can be fractional, hence the tolerance
    // of one.
    EXPECT_NEAR(r.geo.width, longest.width, 1.0);
}

// The canvas each style makes is pinned by tests/data/geometry.golden.
TEST(DecorationExtentsTest, EachStyleReachesAsFarAsItsDecorations)
{
    struct Case {
        const char* name;
        void (*setup)(CVLParams&);
        // Distances past the text on each side, so they are never negative, even where the
        // record's own values are.
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {"plain", [](CVLParams& p) { p.SetStyle(0); }, 0, 0, 0, 0},
        {"outline 1", [](CVLParams& p) { p.SetStyle(1); }, 1, 1, 1, 1},
        {"outline 2.5",
         [](CVLParams& p) {
             p.SetStyle(1);
             p.outlineWidth = 2.5f;
         },
         2.5f, 2.5f, 2.5f, 2.5f},
        {"negative outline",
         [](CVLParams& p) {
             // An outline counts by its magnitude: -1.5 reaches 1.5 on every side.
             p.SetStyle(1);
             p.outlineWidth = -1.5f;
         },
         1.5f, 1.5f, 1.5f, 1.5f},
        {"two outlines", [](CVLParams& p) { p.SetStyle(2); }, 2, 2, 2, 2},
        {"shadow left",
         [](CVLParams& p) {
             // A negative offset needs room on the left alone: 2 there and 0 on the other sides.
             p.SetStyle(3);
             p.shadowOffsetX = -2;
             p.shadowOffsetY = 0;
         },
         2, 0, 0, 0},
        {"two shadows",
         [](CVLParams& p) {
             p.SetStyle(4);
             // The second offset adds to the first: 3 + 5 gives 8 on the right and bottom, with
             // nothing on the left and top.
             p.shadowOffsetX = p.shadowOffsetY = 3;
             p.shadow2OffsetX = p.shadow2OffsetY = 5;
         },
         0, 0, 8, 8},
        {"default two shadows", [](CVLParams& p) { p.SetStyle(4); }, 1, 1, 1, 1},
        {"unknown style",
         [](CVLParams& p) {
             p.SetStyle(7);
             // The width is set to show that an unknown style ignores it: all four sides stay 0.
             p.outlineWidth = 9;
         },
         0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        CVLParams p;
        c.setup(p);
        const DecorationExtents e = ComputeDecorationExtents(p);
        // Exact comparison works because values such as 1.5 and 2.5 are stored in a float without
        // rounding.
        EXPECT_EQ(e.left, c.left) << c.name;
        EXPECT_EQ(e.top, c.top) << c.name;
        EXPECT_EQ(e.right, c.right) << c.name;
        EXPECT_EQ(e.bottom, c.bottom) << c.name;
    }
}

TEST_F(GeometryTest, MarginsAddToTheCanvas)
{
    CVLParams p;
    const auto bare = RenderText(u"Margins", p);
    // Four different values, so a dropped or swapped side shows up: 10 + 30 adds 40 to the width
    // and 20 + 40 adds 60 to the height.
    p.marginLeft = 10;
    p.marginTop = 20;
    p.marginRight = 30;
    p.marginBottom = 40;
    const auto padded = RenderText(u"Margins", p);
    ASSERT_TRUE(bare.image && padded.image);
    EXPECT_EQ(padded.geo.width, bare.geo.width + 40);
    EXPECT_EQ(padded.geo.height, bare.geo.height + 60);
    // Only the left and top margins move the origin; the right and bottom ones just extend the
    // canvas.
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
    // The turned box is fitted to whole pixels anew, so either side may differ by one.
    EXPECT_NEAR(turned.geo.width, flat.geo.height, 1);
    EXPECT_NEAR(turned.geo.height, flat.geo.width, 1);
}

TEST_F(GeometryTest, UnknownStyleDrawsTheCanvasAlone)
{
    CVLParams p;
    p.SetStyle(9);
    // Half-transparent red, so both text drawn over the fill and a canvas left unfilled would
    // change some pixel.
    p.canvasFill.color = 0x80ff0000;
    const auto r = RenderText(u"Hidden", p);
    ASSERT_TRUE(r.image && r.image->IsValid());
    CVLParams plain;
    const auto reference = RenderText(u"Hidden", plain);
    // The width still follows the text, as with a default record, although the text itself is not
    // drawn.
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
    // The empty line adds no width, so only the default outline's reach of 1 on the left and 1 on
    // the right remains.
    EXPECT_EQ(outlined.geo.width, 2);
}

TEST_F(GeometryTest, OtherDirectionsRenderNothing)
{
    CVLParams p;
    // A direction that is neither horizontal nor vertical gives no image; it does not fall back to
    // one of the two.
    p.direction = 2;
    EXPECT_EQ(RenderText(u"text", p).image, nullptr);
}

}  // namespace
}  // namespace vitrelle
