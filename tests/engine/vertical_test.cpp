// SPDX-License-Identifier: MIT
#include "render.h"
#include "support/failure_images.h"
#include "support/ink.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vitrelle {
namespace {

// Renders vertical text and checks column order, block size, gradient direction and alignment by
// looking for ink in the image. Tests go through RenderText, which sets the vertical direction on
// the caller's own parameters, so anything derived from them afterwards is vertical too. Each
// image is kept before it is returned, and TearDown saves the kept ones if the test failed.
class VerticalTest : public ::testing::Test {
protected:
    std::shared_ptr<CVLBitmap> RenderText(std::u16string_view text, CVLParams& p, CVLRenderGeometry* geo)
    {
        p.direction = CVLParams::kVertical;
        auto image = Render(context, text, p, geo);
        renders.Keep(image);
        return image;
    }
    void TearDown() override { renders.SaveIfFailed(); }

    CVLRenderContext context;
    test::CFailureImages renders;
};

TEST_F(VerticalTest, ColumnsRunRightToLeftAndTheBlockIsAsLongAsTheLongestColumn)
{
    CVLParams p;
    p.fontName = u"IPAGothic";
    CVLRenderGeometry geo;
    auto image = RenderText(u"一\n二三", p, &geo);
    ASSERT_TRUE(image);
    // Must come after RenderText, which switched p to vertical; a format made earlier would
    // measure rows instead of columns.
    const CVLStringFormat format = p.MakeStringFormat();
    auto font = CreateFontWithFallback(p.fontName, p.fontSize, 0, CVLFontUnit::Point);
    const CVLSizeF one = context.Measuring().MeasureString(u"一", *font, format);
    const CVLSizeF two = context.Measuring().MeasureString(u"二三", *font, format);
    EXPECT_GT(two.height, 1.8f * one.height);  // a column's length is its box height
    EXPECT_FLOAT_EQ(geo.maxH, two.height);
    EXPECT_FLOAT_EQ(geo.maxW, std::max(one.width, two.width));

    // The one-character column is on the right and ends after one character.
    const int mid = image->Width() / 2;
    auto inkIn = [&](int x0, int x1) {
        // The box starts inverted, top at the height and bottom at -1, so the first ink pixel
        // found sets both. Only these two are updated; left and right keep their starting values.
        test::CInkBox box{image->Width(), image->Height(), -1, -1};
        for (int y = 0; y < image->Height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (AlphaOf(image->GetPixel(x, y)) > 128) {
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    };
    const auto right = inkIn(mid, image->Width());
    const auto left = inkIn(0, mid);
    EXPECT_LT(right.bottom, image->Height() / 2);
    EXPECT_GT(left.bottom, image->Height() / 2);
}

TEST_F(VerticalTest, GradientRunsFromColourTwoOnTheLeftToColourOneOnTheRight)
{
    CVLParams p;
    p.fontName = u"IPAGothic";
    p.fontSize = 48;
    p.textFill.fillType = CVLBrushInfo::kGradient;
    p.textFill.gradientColor1 = 0xffff0000;
    p.textFill.gradientColor2 = 0xff0000ff;
    CVLRenderGeometry geo;
    auto image = RenderText(u"■", p, &geo);
    ASSERT_TRUE(image);
    // Only fully covered pixels count, which keeps antialiased edges out of the box and the colour
    // probes.
    const test::CInkBox ink = test::FindInk(*image, [](ARGB c) { return AlphaOf(c) == 255; });
    ASSERT_FALSE(ink.empty());
    const int y = (ink.top + ink.bottom) / 2;
    const ARGB leftPx = image->GetPixel(ink.left + 1, y), rightPx = image->GetPixel(ink.right - 1, y);
    EXPECT_GT(BlueOf(leftPx), RedOf(leftPx));
    EXPECT_GT(RedOf(rightPx), BlueOf(rightPx));
}

TEST_F(VerticalTest, DecorationsAndAlignmentWork)
{
    for (int style = 0; style <= 4; ++style)
        for (int align = 0; align <= 2; ++align) {
            CVLParams p;
            p.SetStyle(style);
            p.alignment = align;
            CVLRenderGeometry geo;
            auto image = RenderText(u"縦書き Latin\nあ", p, &geo);
            // The pointer is tested first, so a null image fails here instead of being
            // dereferenced.
            ASSERT_TRUE(image && image->IsValid()) << style << "/" << align;
            EXPECT_FALSE(image->IsFullyOpaque());
            EXPECT_FALSE(test::FindInk(*image, [](ARGB c) { return c == 0xff000000; }).empty());
        }
}

TEST_F(VerticalTest, AlignmentPlacesTheShortColumnAlongTheLongOne)
{
    // Finds the first inked row in the right half, where the one-character first column stands.
    // The break leaves the inner loop and the top < 0 test ends the outer one.
    auto shortColumnTop = [&](int align) {
        CVLParams p;
        p.fontName = u"IPAGothic";
        p.alignment = align;
        CVLRenderGeometry geo;
        auto image = RenderText(u"あ\nいうえお", p, &geo);
        int top = -1;
        for (int y = 0; y < image->Height() && top < 0; ++y)
            for (int x = image->Width() / 2; x < image->Width(); ++x)
                if (AlphaOf(image->GetPixel(x, y)) > 128) {
                    top = y;
                    break;
                }
        return std::pair{top, image->Height()};
    };
    const auto [near, h] = shortColumnTop(0);
    const auto [centre, h1] = shortColumnTop(1);
    const auto [far, h2] = shortColumnTop(2);
    EXPECT_LT(near, h / 4);
    // One character beside four has three character lengths to spare, so its top goes from about 0
    // to 3/4 of the column, and centring puts it at 3/8, halfway between.
    EXPECT_NEAR(centre, (near + far) / 2, 3);
    EXPECT_GT(far, h / 2);
}

}  // namespace
}  // namespace vitrelle
