// SPDX-License-Identifier: MIT
// A canvas of a fixed size: the block goes to its place in it, shrinks to fit when asked, and
// is no image (saying how large it was) when it does not fit.
#include "render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vitrelle {
namespace {

// Most tests here render a text freely, on a canvas that follows its block, and use that picture
// as the measure for the same text on a fixed canvas: for the pixels, for the size reported when
// it does not fit, and for the font size. The shrinking test instead renders again at the size
// that was found. UseTestStyle gives the records a common look with four different margins, so
// that sides mixed up would show. It overwrites font size and margins, so a test that wants its
// own sets them afterwards; CopyFrom then carries the look to the second record, where the canvas
// is set.
void UseTestStyle(CVLParams& p, int style = CVLParams::kOutline)
{
    p.fontName = u"IPAGothic";
    p.fontSize = 24;
    p.SetStyle(style);
    p.marginLeft = 3;
    p.marginTop = 5;
    p.marginRight = 7;
    p.marginBottom = 2;
}

// The place is given twice, as the constant for the renderer and as column and row for the test's
// own arithmetic, so the expected position does not depend on how the constants are numbered.
struct PlaceCase {
    const char* label;
    std::int32_t place;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 top, 1 middle, 2 bottom
    int direction;
};

class FixedCanvasPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// The picture on a fixed canvas is the free picture (its margins included) copied to its place,
// with the canvas around it.
TEST_P(FixedCanvasPlaceTest, PutsTheFreeBlockAtItsPlace)
{
    const PlaceCase& c = GetParam();
    CVLParams free;
    UseTestStyle(free);
    free.direction = c.direction;
    CVLParams fixed;
    fixed.CopyFrom(free);
    fixed.extra.canvasWidth = 301;
    fixed.extra.canvasHeight = 257;
    fixed.extra.place = c.place;
    CVLRenderContext context;
    const std::u16string text = u"あい\nう";
    const auto block = Render(context, text, free);
    CVLRenderGeometry geometry;
    const auto image = Render(context, text, fixed, &geometry);
    ASSERT_TRUE(block && image);
    ASSERT_EQ(image->Width(), 301);
    ASSERT_EQ(image->Height(), 257);
    EXPECT_FALSE(geometry.doesNotFit);
    // Column and row count halves of the free space. It is multiplied before it is divided, so
    // that column 2 gives all of it: a block 100 wide leaves 201, which puts the centre at 100 and
    // the right at 201, where dividing first would give 200.
    const int dx = (301 - block->Width()) * c.column / 2;
    const int dy = (257 - block->Height()) * c.row / 2;
    // Differences are counted and checked once at the end, since an expectation for each of the
    // 301 * 257 pixels could flood the output.
    int differing = 0;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x) {
            // Around the block the canvas has to be fully transparent, so a block drawn at a
            // second place or spilling over its edges counts as different too.
            const bool inside = x >= dx && x < dx + block->Width() && y >= dy && y < dy + block->Height();
            const ARGB expected = inside ? block->GetPixel(x - dx, y - dy) : ARGB(0);
            differing += image->GetPixel(x, y) != expected;
        }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, FixedCanvasPlaceTest,
    ::testing::Values(PlaceCase{"TopLeft", CVLExtraParams::kTopLeft, 0, 0, CVLParams::kHorizontal},
                      PlaceCase{"Top", CVLExtraParams::kTop, 1, 0, CVLParams::kHorizontal},
                      PlaceCase{"TopRight", CVLExtraParams::kTopRight, 2, 0, CVLParams::kHorizontal},
                      PlaceCase{"Left", CVLExtraParams::kLeft, 0, 1, CVLParams::kHorizontal},
                      PlaceCase{"Centre", CVLExtraParams::kCentre, 1, 1, CVLParams::kHorizontal},
                      PlaceCase{"Right", CVLExtraParams::kRight, 2, 1, CVLParams::kHorizontal},
                      PlaceCase{"BottomLeft", CVLExtraParams::kBottomLeft, 0, 2, CVLParams::kHorizontal},
                      PlaceCase{"Bottom", CVLExtraParams::kBottom, 1, 2, CVLParams::kHorizontal},
                      PlaceCase{"BottomRight", CVLExtraParams::kBottomRight, 2, 2, CVLParams::kHorizontal},
                      PlaceCase{"VerticalTopRight", CVLExtraParams::kTopRight, 2, 0, CVLParams::kVertical},
                      PlaceCase{"VerticalCentre", CVLExtraParams::kCentre, 1, 1, CVLParams::kVertical},
                      PlaceCase{"VerticalBottomLeft", CVLExtraParams::kBottomLeft, 0, 2, CVLParams::kVertical}),
    [](const auto& info) { return std::string(info.param.label); });

struct TooSmallCase {
    const char* label;
    int width;
    int height;
    float rotation;
};

class FixedCanvasTooSmallTest : public ::testing::TestWithParam<TooSmallCase> {};

// Without shrinking there is no image; the geometry says how large the block (rotated, with its
// margins) is, which is the size of the free picture.
TEST_P(FixedCanvasTooSmallTest, GivesNoImageAndTheSizeNeeded)
{
    const TooSmallCase& c = GetParam();
    CVLParams free;
    UseTestStyle(free);
    // Set before the copy, so that both records turn. At 90 degrees a block of about 140 x 50
    // stands about 50 x 140, and a canvas of 300 x 100 is wide enough but too low.
    free.rotation = c.rotation;
    CVLParams fixed;
    fixed.CopyFrom(free);
    fixed.extra.canvasWidth = c.width;
    fixed.extra.canvasHeight = c.height;
    CVLRenderContext context;
    const auto block = Render(context, u"あいうえ", free);
    ASSERT_TRUE(block);
    CVLRenderGeometry geometry;
    EXPECT_EQ(Render(context, u"あいうえ", fixed, &geometry), nullptr);
    EXPECT_TRUE(geometry.doesNotFit);
    // Both sides are reported even if only one is too small: TooLow, 30 high, still has to name
    // the width of the free picture.
    EXPECT_EQ(geometry.neededWidth, block->Width());
    EXPECT_EQ(geometry.neededHeight, block->Height());
}

// At 24 pt the four kana with their outline and margins need about 140 x 50 pixels.
INSTANTIATE_TEST_SUITE_P(Canvases, FixedCanvasTooSmallTest,
                         ::testing::Values(TooSmallCase{"TooNarrow", 100, 300, 0}, TooSmallCase{"TooLow", 300, 30, 0},
                                           TooSmallCase{"BothSides", 20, 20, 0},
                                           TooSmallCase{"TurnedBlockTooTall", 300, 100, 90}),
                         [](const auto& info) { return std::string(info.param.label); });

struct ShrinkCase {
    const char* label;
    int width;
    int height;
    float rotation;
    int direction;
};

class FixedCanvasShrinkTest : public ::testing::TestWithParam<ShrinkCase> {};

// Shrinking draws at the largest size in tenths of a point at which the block fits: a tenth
// more does not fit.
TEST_P(FixedCanvasShrinkTest, FindsTheLargestSizeThatFits)
{
    const ShrinkCase& c = GetParam();
    CVLParams p;
    UseTestStyle(p);
    p.rotation = c.rotation;
    p.direction = c.direction;
    p.extra.canvasWidth = c.width;
    p.extra.canvasHeight = c.height;
    p.extra.fit = CVLExtraParams::kFitShrink;
    CVLRenderContext context;
    const std::u16string text = u"あいうえお\nかき";
    CVLRenderGeometry geometry;
    const auto image = Render(context, text, p, &geometry);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), c.width);
    EXPECT_EQ(image->Height(), c.height);
    EXPECT_EQ(p.fontSize, 24.0f) << "the record keeps its size";
    // The size actually drawn comes back in the geometry only, as the record is left alone.
    const float size = geometry.fontSize;
    // A case that fits at 24 pt would prove nothing about shrinking, so the test stops here.
    ASSERT_LT(size, 24.0f);
    EXPECT_FLOAT_EQ(std::round(size * 10) / 10, size) << "a size in tenths of a point";

    CVLParams at;
    at.CopyFrom(p);
    // Shrinking has to be off for the two checks that follow; otherwise the larger size would just
    // be shrunk again and give an image. If 17.3 was found, 17.3 must fit by itself with the same
    // pixels and 17.4 must give no image.
    at.extra.fit = CVLExtraParams::kFitNone;
    at.fontSize = size;
    CVLRenderGeometry fits;
    const auto same = Render(context, text, at, &fits);
    ASSERT_TRUE(same) << size;
    EXPECT_EQ(same->StraightPixels(), image->StraightPixels());
    at.fontSize = size + 0.1f;
    CVLRenderGeometry larger;
    EXPECT_EQ(Render(context, text, at, &larger), nullptr) << size + 0.1f;
    EXPECT_TRUE(larger.doesNotFit);
}

INSTANTIATE_TEST_SUITE_P(Canvases, FixedCanvasShrinkTest,
                         ::testing::Values(ShrinkCase{"Narrow", 120, 200, 0, CVLParams::kHorizontal},
                                           ShrinkCase{"Low", 400, 50, 0, CVLParams::kHorizontal},
                                           ShrinkCase{"Turned", 200, 90, 30, CVLParams::kHorizontal},
                                           ShrinkCase{"Columns", 200, 100, 0, CVLParams::kVertical}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FixedCanvasTest, ShrinkingNeverGrowsTheText)
{
    CVLParams free;
    UseTestStyle(free);
    CVLParams fixed;
    fixed.CopyFrom(free);
    fixed.extra.canvasWidth = 2000;
    fixed.extra.canvasHeight = 1000;
    // At the top left the block begins at 0, 0, so its middle pixel has the same coordinates in
    // both pictures.
    fixed.extra.place = CVLExtraParams::kTopLeft;
    fixed.extra.fit = CVLExtraParams::kFitShrink;
    CVLRenderContext context;
    const auto block = Render(context, u"あい", free);
    CVLRenderGeometry geometry;
    const auto image = Render(context, u"あい", fixed, &geometry);
    ASSERT_TRUE(block && image);
    EXPECT_EQ(geometry.fontSize, 24.0f);
    EXPECT_EQ(image->GetPixel(block->Width() / 2, block->Height() / 2),
              block->GetPixel(block->Width() / 2, block->Height() / 2));
}

// Shrinking changes the font size and leaves the margins as they are. A left margin of 500 is
// wider than the canvas of 400 at any size, so the search has to end without an image, and the
// width needed is more than that margin.
TEST(FixedCanvasTest, MarginsLargerThanTheCanvasCannotBeShrunkAway)
{
    CVLParams p;
    UseTestStyle(p);
    p.marginLeft = 500;
    p.extra.canvasWidth = 400;
    p.extra.canvasHeight = 400;
    p.extra.fit = CVLExtraParams::kFitShrink;
    CVLRenderContext context;
    CVLRenderGeometry geometry;
    EXPECT_EQ(Render(context, u"あ", p, &geometry), nullptr);
    EXPECT_TRUE(geometry.doesNotFit);
    EXPECT_GT(geometry.neededWidth, 500);
}

// Stored records may hold any font size: shrinking from one that is not a usable number ends
// with an image or none, never hangs or overflows.
TEST(FixedCanvasTest, ShrinkingFromHostileFontSizesEnds)
{
    // Infinity, not a number, a huge size, a negative one, and one below the step of a tenth of a
    // point.
    for (const float size :
         {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1e30f, -4.0f, 0.05f}) {
        CVLParams p;
        UseTestStyle(p);
        p.fontSize = size;
        p.extra.canvasWidth = 50;
        p.extra.canvasHeight = 50;
        p.extra.fit = CVLExtraParams::kFitShrink;
        CVLRenderContext context;
        CVLRenderGeometry geometry;
        const auto image = Render(context, u"あ", p, &geometry);
        // Either outcome will do. A valid image must have the canvas's width, an image that is not
        // valid must come with doesNotFit, and no image at all is accepted as it is.
        if (image && image->IsValid())
            EXPECT_EQ(image->Width(), 50) << size;
        else
            EXPECT_TRUE(geometry.doesNotFit || !image) << size;
    }
}

}  // namespace
}  // namespace vitrelle
