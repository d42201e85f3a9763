// SPDX-License-Identifier: MIT
// A design drawn N times larger: the same picture as the design written out at N times its
// lengths, on a canvas N times the scale-1 canvas.
#include "render.h"
#include "scaled_params.h"
#include "support/failure_images.h"
#include "support/ink.h"
#include "support/png_read.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vitrelle {
namespace {

bool Inked(ARGB c)
{
    // Alpha of 1 is already ink, so the faint antialiased rim of a glyph belongs to the boxes that
    // FindInk builds with this test.
    return AlphaOf(c) > 0;
}

// The pixels of `a` and `b` that differ by more than `tolerance` in a channel once their ink
// boxes are laid on each other; every pixel of either box counts.
int DifferingOverInk(const CVLBitmap& a, const CVLBitmap& b, int tolerance)
{
    // Each image gets its own box, so a block that merely sits elsewhere on its canvas adds no
    // difference here; the test that calls this checks the position separately.
    const test::CInkBox ia = test::FindInk(a, Inked);
    const test::CInkBox ib = test::FindInk(b, Inked);
    // The larger of the two sizes is walked, so ink that sticks out of the smaller box is compared
    // too, usually with a transparent pixel.
    const int w = std::max(ia.Width(), ib.Width());
    const int h = std::max(ia.Height(), ib.Height());
    // The larger box laid at the other image's corner can run past its right or bottom side, and a
    // pixel out there reads as transparent. The lower bounds need no test, as x and y only add to
    // the box's left and top.
    const auto at = [](const CVLBitmap& image, int x, int y) {
        return x < image.Width() && y < image.Height() ? image.GetPixel(x, y) : ARGB(0);
    };
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += !test::IsNear(at(a, ia.left + x, ia.top + y), at(b, ib.left + x, ib.top + y), tolerance);
    return differing;
}

// The glyphs of the longest line of the texts below.
constexpr int kLongestLine = 10;
// What rounding each glyph's position to a whole pixel at scale 1 and at scale 2 may add to a
// length of the longest line at scale 2.
constexpr int kGlyphRounding = 3 * kLongestLine / 2;

// A side of a canvas that follows the text, at `scale` from `side1` at scale 1: the scale-1 side
// times the scale, rounded; more only by what rounding each glyph's position to a whole pixel
// at each size may add to a line of `glyphs` glyphs.
void ExpectScaledSide(int side, int side1, float scale, int glyphs)
{
    // Halves round away from zero: a side of 151 at scale 1.5 is 226.5 and gives 227.
    const int target = int(std::round(double(side1) * scale));
    // There is no slack downwards: a canvas even one pixel short of the rounded target fails,
    // while a larger one is tolerated up to the rounding below.
    EXPECT_GE(side, target) << side1 << " at scale " << scale;
    // Half a pixel a glyph at scale 1 (that many times the scale) and at the scale.
    const int rounding = int(std::ceil((scale + 1) * float(glyphs) / 2));
    // At scale 2 with 10 glyphs the allowance is 3 * 10 / 2 = 15 pixels; at 1.5 with 9 glyphs it
    // is 11.25, taken up to 12.
    EXPECT_LE(side, target + rounding) << side1 << " at scale " << scale;
}

// A design, and the same design written out at twice its lengths.
struct DoubledCase {
    // Becomes the last part of the test's name, so each label must be unique and made of letters,
    // digits and underscores only, as GoogleTest requires.
    const char* label;
    // Applied to default parameters. The result is rendered both at scale 1 and at scale 2,
    // whereas the result of `doubled` is rendered at scale 1 only, as the reference.
    std::function<void(CVLParams&)> design;
    std::function<void(CVLParams&)> doubled;
};

// The margins come in the order left, top, right, bottom. Whatever is not set here keeps its
// default, so a pair of designs differs only in what its lambdas write.
void Base(CVLParams& p, float size, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    p.fontName = u"DejaVu Sans";
    p.fontSize = size;
    p.marginLeft = l;
    p.marginTop = t;
    p.marginRight = r;
    p.marginBottom = b;
}

class ScaleDoubledTest : public ::testing::TestWithParam<DoubledCase> {
protected:
    // Runs after the test's body, even when an ASSERT has ended it early, so the images handed to
    // `renders` by then are still there to be saved.
    void TearDown() override { renders.SaveIfFailed(); }
    test::CFailureImages renders;
    CVLRenderContext context;
};

// Three renders are compared: the design at scale 1, the same design at scale 2, and the doubled
// design at scale 1. The second must match the third closely, as both draw glyphs of the same
// size, and the first only loosely, as its positions were rounded on a coarser grid.
TEST_P(ScaleDoubledTest, ScaleTwoIsTheDesignAtTwiceItsLengthsOnTwiceTheCanvas)
{
    // The first line has ten glyphs, the space included, which is what kLongestLine stands for; a
    // longer line here needs that constant raised as well.
    const std::u16string text = u"Vitrelle あ\nの B";
    CVLParams design, doubled;
    GetParam().design(design);
    GetParam().doubled(doubled);
    const auto one = Render(context, text, design);
    CVLRenderGeometry geometry;
    const auto two = RenderScaled(context, text, design, 2.0f, &geometry);
    const auto reference = Render(context, text, doubled);
    // Everything below dereferences the three images, so a failed render has to stop the test at
    // this point.
    ASSERT_TRUE(one && two && reference);
    renders.Keep(one);
    renders.Keep(two);
    renders.Keep(reference);
    ExpectScaledSide(two->Width(), one->Width(), 2.0f, kLongestLine);
    // The height gets the allowance of a full line too, because vertical text runs its glyphs down
    // the canvas and rotated text spreads them over both sides.
    ExpectScaledSide(two->Height(), one->Height(), 2.0f, kLongestLine);
    // The geometry reports the size actually drawn, not the one in the design: 24 at scale 2 must
    // come back as 48.
    EXPECT_FLOAT_EQ(geometry.fontSize, doubled.fontSize);

    const test::CInkBox inkOne = test::FindInk(*one, Inked);
    const test::CInkBox inkTwo = test::FindInk(*two, Inked);
    const test::CInkBox inkReference = test::FindInk(*reference, Inked);
    // One pixel is enough here, since both images place glyphs of the same size and no rounding
    // from scale 1 is magnified.
    EXPECT_NEAR(inkTwo.Width(), inkReference.Width(), 1);
    EXPECT_NEAR(inkTwo.Height(), inkReference.Height(), 1);
    // Against the scale-1 ink the slack is 15 pixels: each of ten glyphs may be half a pixel off
    // at scale 1, which doubles to one, plus another half at scale 2.
    EXPECT_NEAR(inkTwo.Width(), 2 * inkOne.Width(), kGlyphRounding);
    EXPECT_NEAR(inkTwo.Height(), 2 * inkOne.Height(), kGlyphRounding);
    // The block keeps its place: the ink starts twice as far from the corner, give or take
    // the rounding of the glyphs' positions at each size.
    EXPECT_NEAR(inkTwo.left, 2 * inkOne.left, kGlyphRounding);
    EXPECT_NEAR(inkTwo.top, 2 * inkOne.top, kGlyphRounding);
    // Within antialiasing: the same glyphs drawn at whole-pixel origins.
    const int allowed = inkReference.Width() * inkReference.Height() / 200;
    // Half a percent of the reference's ink box may differ by more than 16 in a channel. A box of
    // 200 by 60 allows 60 such pixels.
    EXPECT_LE(DifferingOverInk(*two, *reference, 16), allowed);
}

// In each pair the second lambda writes out by hand what scale 2 should produce: sizes, margins,
// outline widths and shadow offsets are doubled, all else is repeated unchanged. A new case must
// keep to this, or the reference is a different picture.
INSTANTIATE_TEST_SUITE_P(Designs, ScaleDoubledTest,
                         ::testing::Values(DoubledCase{"Plain", [](CVLParams& p) { Base(p, 24, 3, 5, 7, 2); },
                                                       [](CVLParams& p) { Base(p, 48, 6, 10, 14, 4); }},
                                           DoubledCase{"Outline2",
                                                       [](CVLParams& p) {
                                                           Base(p, 20, 4, 0, 1, 3);
                                                           p.SetStyle(CVLParams::kOutline2);
                                                           p.outlineWidth = 2;
                                                           // A fractional width whose double is whole: if 1.5
                                                           // were rounded before scaling, the result would no
                                                           // longer match the 3 below.
                                                           p.outline2Width = 1.5f;
                                                       },
                                                       [](CVLParams& p) {
                                                           Base(p, 40, 8, 0, 2, 6);
                                                           p.SetStyle(CVLParams::kOutline2);
                                                           p.outlineWidth = 4;
                                                           p.outline2Width = 3;
                                                       }},
                                           DoubledCase{"Shadow2",
                                                       [](CVLParams& p) {
                                                           Base(p, 22, 2, 2, 2, 2);
                                                           p.SetStyle(CVLParams::kShadow2);
                                                           p.shadowFill.color = 0xff3050a0;
                                                           p.shadowOffsetX = 3;
                                                           p.shadowOffsetY = 2;
                                                           // The negative offset puts the second shadow on the
                                                           // other side of the text from the first, so the ink
                                                           // grows to the left as well as to the right.
                                                           p.shadow2OffsetX = -2;
                                                           p.shadow2OffsetY = 4;
                                                       },
                                                       [](CVLParams& p) {
                                                           Base(p, 44, 4, 4, 4, 4);
                                                           p.SetStyle(CVLParams::kShadow2);
                                                           p.shadowFill.color = 0xff3050a0;
                                                           p.shadowOffsetX = 6;
                                                           p.shadowOffsetY = 4;
                                                           p.shadow2OffsetX = -4;
                                                           p.shadow2OffsetY = 8;
                                                       }},
                                           DoubledCase{"VerticalSpacedRotated",
                                                       [](CVLParams& p) {
                                                           Base(p, 18, 1, 6, 0, 2);
                                                           p.direction = CVLParams::kVertical;
                                                           p.lineSpacing = 150;
                                                           p.extra.letterSpacing = 200;
                                                           p.rotation = 20;
                                                           p.aspect = 1.5f;
                                                           p.SetStyle(CVLParams::kOutline);
                                                           p.outlineWidth = 1;
                                                       },
                                                       [](CVLParams& p) {
                                                           Base(p, 36, 2, 12, 0, 4);
                                                           p.direction = CVLParams::kVertical;
                                                           // Line spacing, letter spacing, rotation and aspect
                                                           // are the same as in the scale-1 design: they are
                                                           // proportions and an angle, and doubling them would
                                                           // change the shape of the block, not its size.
                                                           p.lineSpacing = 150;
                                                           p.extra.letterSpacing = 200;
                                                           p.rotation = 20;
                                                           p.aspect = 1.5f;
                                                           p.SetStyle(CVLParams::kOutline);
                                                           p.outlineWidth = 2;
                                                       }}),
                         [](const ::testing::TestParamInfo<DoubledCase>& info) {
                             return std::string(info.param.label);
                         });

class ScaleTest : public ::testing::Test {
protected:
    void TearDown() override { renders.SaveIfFailed(); }
    // Returns the pointer it was given, so a render can be recorded in the expression that makes
    // it. A null one is returned as well, and the caller's ASSERT then reports it.
    std::shared_ptr<CVLBitmap> Keep(std::shared_ptr<CVLBitmap> image)
    {
        renders.Keep(image);
        return image;
    }
    test::CFailureImages renders;
    CVLRenderContext context;
};

TEST_F(ScaleTest, ScaleOneIsTodaysImagePixelForPixel)
{
    CVLParams p;
    // The fractional font size, and the outline width of 1.5 below, would expose a scaled path
    // that rounds these lengths even at scale 1.
    Base(p, 21.5f, 3, 1, 4, 1);
    p.SetStyle(CVLParams::kOutline2);
    p.outlineWidth = 1.5f;
    p.rotation = 7;
    const auto today = Keep(Render(context, u"縁 Edge\nx", p));
    CVLRenderGeometry geometry;
    const auto scaled = Keep(RenderScaled(context, u"縁 Edge\nx", p, 1.0f, &geometry));
    ASSERT_TRUE(today && scaled);
    EXPECT_EQ(scaled->Width(), today->Width());
    EXPECT_EQ(scaled->Height(), today->Height());
    // Compared exactly, with no tolerance for antialiasing: scale 1 must not alter a single pixel.
    EXPECT_EQ(scaled->StraightPixels(), today->StraightPixels());
    EXPECT_FLOAT_EQ(geometry.fontSize, 21.5f);
}

// A fractional scale rounds the canvas to whole pixels and the design grows by the fraction.
TEST_F(ScaleTest, FractionalScaleGrowsTheDesignByTheFraction)
{
    CVLParams p;
    Base(p, 20, 5, 5, 5, 5);
    p.SetStyle(CVLParams::kOutline);
    p.outlineWidth = 2;
    for (const float scale : {1.5f, 2.5f, 3.25f}) {
        const auto one = Keep(Render(context, u"Fractions", p));
        CVLRenderGeometry geometry;
        const auto scaled = Keep(RenderScaled(context, u"Fractions", p, scale, &geometry));
        ASSERT_TRUE(one && scaled);
        // "Fractions" has nine glyphs, hence the 9; it has to follow the text if that changes.
        ExpectScaledSide(scaled->Width(), one->Width(), scale, 9);
        ExpectScaledSide(scaled->Height(), one->Height(), scale, 9);
        EXPECT_FLOAT_EQ(geometry.fontSize, 20 * scale);
        const test::CInkBox inkOne = test::FindInk(*one, Inked);
        const test::CInkBox inkScaled = test::FindInk(*scaled, Inked);
        // A pixel of rounding in the scale-1 ink is magnified by the scale, and the scaled ink may
        // be off by one of its own: 2.5 pixels at scale 1.5, 4.25 at 3.25.
        EXPECT_NEAR(inkScaled.Width(), inkOne.Width() * scale, scale + 1) << scale;
        EXPECT_NEAR(inkScaled.Height(), inkOne.Height() * scale, scale + 1) << scale;
    }
}

TEST_F(ScaleTest, FixedCanvasAndWrapWidthGrowWithTheScale)
{
    CVLParams p;
    Base(p, 16, 2, 2, 2, 2);
    // Both sides are odd so that scale 1.5 lands on a half, 226.5 and 145.5, and the rounding of
    // the canvas is tested too.
    p.extra.canvasWidth = 151;
    p.extra.canvasHeight = 97;
    p.extra.place = CVLExtraParams::kBottomRight;
    p.extra.wrapWidth = 90;
    const std::u16string text = u"wrap these words";
    const auto one = Keep(Render(context, text, p));
    const auto two = Keep(RenderScaled(context, text, p, 2.0f));
    const auto oneAndHalf = Keep(RenderScaled(context, text, p, 1.5f));
    ASSERT_TRUE(one && two && oneAndHalf);
    // Sides of a fixed canvas do not follow the text, so they are checked exactly, without the
    // allowance for glyph rounding.
    EXPECT_EQ(two->Width(), 302);
    EXPECT_EQ(two->Height(), 194);
    EXPECT_EQ(oneAndHalf->Width(), 227);  // 226.5 rounded
    EXPECT_EQ(oneAndHalf->Height(), 146);
    // The same lines (a width left as it was would break the larger text more often), in the
    // same corner.
    const test::CInkBox inkOne = test::FindInk(*one, Inked);
    const test::CInkBox inkTwo = test::FindInk(*two, Inked);
    // An extra line of 32-pixel text would add far more than 3 pixels, so this fails if the words
    // break differently at scale 2.
    EXPECT_NEAR(inkTwo.Height(), 2 * inkOne.Height(), 3);
    EXPECT_NEAR(inkTwo.Width(), 2 * inkOne.Width(), 3);
    // The gap between the last inked column and the canvas's right side, which is a length like
    // any other and must double.
    EXPECT_NEAR(two->Width() - 1 - inkTwo.right, 2 * (one->Width() - 1 - inkOne.right), 3);
    EXPECT_NEAR(two->Height() - 1 - inkTwo.bottom, 2 * (one->Height() - 1 - inkOne.bottom), 3);
}

TEST_F(ScaleTest, TiledTexturesGrowWithTheScale)
{
    // The process id keeps test processes running at the same time from sharing, and deleting, one
    // another's folder.
    const fs::path folder = fs::temp_directory_path() / ("vitrelle-scale-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // 20 x 20: the left half red, the right half blue.
    std::vector<ARGB> pixels;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            pixels.push_back(x < 10 ? 0xffff0000 : 0xff0000ff);
    const std::string picture = (folder / "halves.png").string();
    ASSERT_TRUE(test::WriteRgbaPng(picture, 20, 20, pixels));
    CVLParams p;
    // The top margin of 40 leaves a strip free of glyphs, where the rows probed below show nothing
    // but the tiles.
    Base(p, 16, 0, 40, 0, 0);
    p.canvasFill.SetTexture(fs::path(picture).u16string());
    ASSERT_EQ(p.canvasFill.fillType, CVLBrushInfo::kTexture);
    p.canvasFill.textureMode = CVLBrushInfo::kTile;
    // Removed before either render, so both depend on SetTexture having read the picture already,
    // not on the file still being there.
    fs::remove_all(folder);
    const auto one = Keep(Render(context, u"tiles tiles tiles", p));
    const auto two = Keep(RenderScaled(context, u"tiles tiles tiles", p, 2.0f));
    ASSERT_TRUE(one && two);
    // Along the top margin, away from the glyphs, the halves are 20 pixels wide at scale 2 (the
    // picture drawn smoothly larger: colours mix only at their edges).
    const auto half = [](const CVLBitmap& image, int x, int y) {
        const ARGB c = image.GetPixel(x, y);
        // A colour near neither half gives '?', which matches no expectation, so a blend in the
        // middle of a half fails.
        return test::IsNear(c, 0xffff0000, 24) ? 'r' : test::IsNear(c, 0xff0000ff, 24) ? 'b' : '?';
    };
    // Eighty columns hold two whole tiles at scale 2 and four at scale 1, so the repeat is tested
    // as well as the size.
    for (int x = 0; x < 80; ++x) {
        // Skips two columns on either side of each multiple of 20, where the halves meet at scale
        // 2 and the colours may mix. At scale 1 they also meet at 10, 30 and so on; those columns
        // are checked, as an unscaled picture has sharp edges.
        if (x % 20 < 2 || x % 20 > 17)
            continue;
        // Row 4 here is the same place in the design as row 2 at scale 1. Column 25 is blue in
        // this image (25 of 40) but red in the other (5 of 20).
        EXPECT_EQ(half(*two, x, 4), x % 40 < 20 ? 'r' : 'b') << x;
        EXPECT_EQ(half(*one, x, 2), x % 20 < 10 ? 'r' : 'b') << x;
    }
}

TEST(ScaledParamsTest, ScalesLengthsAndKeepsTheRest)
{
    CVLParams p;
    Base(p, 30, 3, -2, 0, 7);
    p.outlineWidth = 1.5f;
    p.shadow2OffsetY = -3;
    p.lineSpacing = 120;
    p.extra.letterSpacing = 50;
    p.extra.wrapWidth = 101;
    p.rotation = 30;
    p.aspect = 0.5f;
    const auto scaled = ScaledParams(p, 1.5f);
    EXPECT_FLOAT_EQ(scaled->fontSize, 45);
    EXPECT_EQ(scaled->marginLeft, 5);  // 4.5, to the nearest pixel
    EXPECT_EQ(scaled->marginTop, -3);
    // 10.5 goes up to 11, and the wrap width's 151.5 to 152 below: lengths held as whole pixels
    // are rounded, while the outline width and shadow offset keep their fractions.
    EXPECT_EQ(scaled->marginBottom, 11);
    EXPECT_FLOAT_EQ(scaled->outlineWidth, 2.25f);
    EXPECT_FLOAT_EQ(scaled->shadow2OffsetY, -4.5f);
    EXPECT_EQ(scaled->extra.wrapWidth, 152);
    EXPECT_FLOAT_EQ(scaled->lineSpacing, 120);
    EXPECT_EQ(scaled->extra.letterSpacing, 50);
    EXPECT_FLOAT_EQ(scaled->rotation, 30);
    EXPECT_FLOAT_EQ(scaled->aspect, 0.5f);
    EXPECT_TRUE(ScaledParams(p, 1.0f)->IsSame(p));
    // Shows that IsSame can tell the two apart, without which the check at scale 1 would prove
    // nothing.
    EXPECT_FALSE(scaled->IsSame(p));
}

TEST(ScaledParamsTest, ParsesScalesFromOneToFour)
{
    struct Case {
        const char* text;
        std::optional<float> scale;
    };
    // Both ends of the range are accepted. The whole text must be a number: a trailing letter or a
    // leading space is refused, and so are "nan" and "inf", which the C library's own float
    // parsing would let through.
    const Case cases[] = {{"1", 1.0f},
                          {"2", 2.0f},
                          {"1.5", 1.5f},
                          {"4", 4.0f},
                          {"3.75", 3.75f},
                          {"0.99", std::nullopt},
                          {"4.01", std::nullopt},
                          {"0", std::nullopt},
                          {"-2", std::nullopt},
                          {"2x", std::nullopt},
                          {"", std::nullopt},
                          {"nan", std::nullopt},
                          {"inf", std::nullopt},
                          {"two", std::nullopt},
                          {" 2", std::nullopt}};
    // Exact comparison is fine, as the accepted values are all exact in binary; an empty optional
    // equals only another empty one, so a refused text cannot pass as some number.
    for (const Case& c : cases)
        EXPECT_EQ(ParseRenderScale(c.text), c.scale) << c.text;
}

}  // namespace
}  // namespace vitrelle
