// SPDX-License-Identifier: MIT
#include "bitmap_holder.h"
#include "params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vitrelle {
namespace {

// Checks CVLParams and its CVLBrushInfo fills without rendering anything: defaults, alpha
// permissions, comparison, copying and the values derived from them. Each test builds fresh
// parameters, changes a few fields and reads the result back. The style number ties much of it
// together: SetStyle writes the alpha permissions, and IsSame uses the style to decide which
// outline and shadow fields count. A fill also points back to the CVLParams that holds it, and
// that link has to survive copying.
TEST(CVLParamsTest, DefaultsDescribeBlackMeiryoOnTransparentCanvas)
{
    CVLParams p;
    EXPECT_EQ(p.fontName, u"メイリオ");
    EXPECT_EQ(p.fontSize, 32.0f);
    EXPECT_EQ(p.style, CVLParams::kPlain);
    EXPECT_EQ(p.quality, 1);
    EXPECT_EQ(p.aspect, 1.0f);
    EXPECT_EQ(p.lineSpacing, 100.0f);
    EXPECT_EQ(p.textFill.color, 0xff000000u);
    EXPECT_EQ(p.textFill.fillType, CVLBrushInfo::kSolid);
    EXPECT_TRUE(p.textAlphaAllowed);
    EXPECT_TRUE(p.textFill.alphaAllowed);
    EXPECT_EQ(p.canvasFill.color, 0x00000000u);
    EXPECT_TRUE(p.canvasFill.alphaAllowed);
    EXPECT_FALSE(p.canvasFill.lineResizeAvailable);
    EXPECT_TRUE(p.textFill.lineResizeAvailable);
    EXPECT_TRUE(p.shadowFill.lineResizeAvailable);
    EXPECT_EQ(p.outlineColor, 0xffffffffu);
    EXPECT_EQ(p.outline2Color, 0xff000000u);
    EXPECT_EQ(p.outlineWidth, 1.0f);
    EXPECT_EQ(p.outline2Width, 1.0f);
    EXPECT_FALSE(p.outlineAlphaAllowed);
    EXPECT_EQ(p.shadowFill.color, 0xffffffffu);
    EXPECT_EQ(p.shadow2Fill.color, 0xffffffffu);
    EXPECT_EQ(p.shadowOffsetX, 1.0f);
    EXPECT_EQ(p.shadowOffsetY, 1.0f);
    EXPECT_EQ(p.shadow2OffsetX, -1.0f);
    EXPECT_EQ(p.shadow2OffsetY, -1.0f);
    EXPECT_FALSE(p.shadowAlphaAllowed);
    EXPECT_EQ(p.shadowFill.gradientColor1, 0xff0000ffu);
    EXPECT_EQ(p.shadowFill.gradientColor2, 0xff00ff00u);
    EXPECT_EQ(p.textFill.owner, &p);
    EXPECT_EQ(p.canvasFill.owner, &p);
    EXPECT_EQ(p.marginLeft + p.marginTop + p.marginRight + p.marginBottom, 0);
}

// One row of the table: the style given to SetStyle and the truth of each permission afterwards.
// The text and shadow columns stand for two flags each, the one in CVLParams and the one in the
// matching fill, which must agree.
struct StyleFlagsCase {
    int style;
    bool text, outline, outline2, shadow, shadow2;
};

class SetStyleTest : public ::testing::TestWithParam<StyleFlagsCase> {};

// Start from every flag set the "wrong" way, so that each row shows what the style touches.
TEST_P(SetStyleTest, SetsThePermissionsOfItsRowAndKeepsTheRest)
{
    const auto& c = GetParam();
    CVLParams p;
    // The text flags start at 7 rather than 1. The checks go through bool, so a style may keep the
    // 7 or write its own nonzero value and still pass.
    p.textAlphaAllowed = p.textFill.alphaAllowed = 7;
    p.outlineAlphaAllowed = p.outline2AlphaAllowed = 1;
    p.shadowAlphaAllowed = p.shadowFill.alphaAllowed = 0;
    p.shadow2AlphaAllowed = p.shadow2Fill.alphaAllowed = 0;
    p.SetStyle(c.style);
    EXPECT_EQ(p.style, c.style);
    EXPECT_EQ(bool(p.textAlphaAllowed), c.text);
    EXPECT_EQ(bool(p.textFill.alphaAllowed), c.text);
    EXPECT_EQ(bool(p.outlineAlphaAllowed), c.outline);
    EXPECT_EQ(bool(p.outline2AlphaAllowed), c.outline2);
    EXPECT_EQ(bool(p.shadowAlphaAllowed), c.shadow);
    EXPECT_EQ(bool(p.shadowFill.alphaAllowed), c.shadow);
    EXPECT_EQ(bool(p.shadow2AlphaAllowed), c.shadow2);
    EXPECT_EQ(bool(p.shadow2Fill.alphaAllowed), c.shadow2);
}

// The starting flags are text and outlines on, shadows off. Rows 0, 5 and -1 expect just that.
// Style 1 clears text and the first outline, style 2 the second outline too, while styles 3 and 4
// clear text and switch on one or two shadows.
INSTANTIATE_TEST_SUITE_P(Styles, SetStyleTest,
                         ::testing::Values(StyleFlagsCase{0, true, true, true, false, false},
                                           StyleFlagsCase{1, false, false, true, false, false},
                                           StyleFlagsCase{2, false, false, false, false, false},
                                           StyleFlagsCase{3, false, true, true, true, false},
                                           StyleFlagsCase{4, false, true, true, true, true},
                                           StyleFlagsCase{5, true, true, true, false, false},
                                           StyleFlagsCase{-1, true, true, true, false, false}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the minus sign is spelled out: -1 becomes StyleMinus1.
                             const int s = info.param.style;
                             return s < 0 ? "StyleMinus" + std::to_string(-s) : "Style" + std::to_string(s);
                         });

// Permissions depend on the styles set before, not just on the current one. Style 4 takes the text
// permission away and grants both shadows; style 0 gives text back but leaves the shadows granted.
TEST(CVLParamsTest, StyleZeroDoesNotTakeBackShadowPermissions)
{
    CVLParams p;
    p.SetStyle(4);
    p.SetStyle(0);
    EXPECT_TRUE(p.shadowAlphaAllowed);
    EXPECT_TRUE(p.shadow2AlphaAllowed);
    EXPECT_TRUE(p.textAlphaAllowed);
}

TEST(CVLParamsTest, IsSameIgnoresCanvasPermissionsAndUnselectedDecorations)
{
    CVLParams a, b;
    b.canvasFill.color = 0xff123456;
    b.shadowAlphaAllowed = 1;
    b.outlineColor = 0xff00ff00;  // style 0 does not draw outlines
    b.shadow2OffsetX = 99;
    EXPECT_TRUE(a.IsSame(b));
    // Both sides take the same style, so the style itself is no difference. The green outline set
    // earlier now counts, because style 1 compares the first outline.
    a.SetStyle(1);
    b.SetStyle(1);
    EXPECT_FALSE(a.IsSame(b));
}

TEST(CVLParamsTest, IsSameComparesDecorationsOfTheSelectedStyle)
{
    struct Case {
        int style;
        void (*change)(CVLParams&);
        bool same;
    };
    // Rows with the same style show where its comparison ends: style 1 looks at the first outline
    // but not the second, style 3 at the first shadow but not the second. Under style 0 the
    // texture mode of a solid fill and the alpha permission do not count.
    const Case cases[] = {
        {1, [](CVLParams& p) { p.outlineWidth = 2; }, false},
        {1, [](CVLParams& p) { p.outline2Color = 0xff00ff00; }, true},
        {2, [](CVLParams& p) { p.outline2Width = 2; }, false},
        {3, [](CVLParams& p) { p.shadowOffsetY = 5; }, false},
        {3, [](CVLParams& p) { p.shadow2Fill.color = 0xff00ff00; }, true},
        {4, [](CVLParams& p) { p.shadow2Fill.color = 0xff00ff00; }, false},
        {4, [](CVLParams& p) { p.shadow2OffsetX = 3; }, false},
        {0, [](CVLParams& p) { p.bold = 5; }, false},
        {0, [](CVLParams& p) { p.fontName = u"めいりお"; }, false},
        {0, [](CVLParams& p) { p.textFill.textureMode = 2; }, true},
        {0, [](CVLParams& p) { p.textFill.alphaAllowed = 0; }, true},
    };
    for (const auto& c : cases) {
        CVLParams a, b;
        // The style comes before the change, since SetStyle writes permission flags and could undo
        // a change made to one of them.
        a.SetStyle(c.style);
        b.SetStyle(c.style);
        c.change(b);
        EXPECT_EQ(a.IsSame(b), c.same) << "style " << c.style;
    }
}

TEST(CVLParamsTest, BooleansCompareByTruthNotValue)
{
    CVLParams a, b;
    a.bold = 1;
    b.bold = 7;
    EXPECT_TRUE(a.IsSame(b));
}

// NaN is unequal even to itself, so IsSame is not reflexive: a caller cannot expect an object to
// match itself.
TEST(CVLParamsTest, NanFontSizeIsNeverTheSame)
{
    CVLParams a;
    a.fontSize = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(a.IsSame(a));
}

TEST(CVLParamsTest, CopyFromSharesTexturesAndKeepsOwners)
{
    CVLParams a, b;
    a.textFill.fillType = CVLBrushInfo::kTexture;
    a.textFill.texture = std::make_shared<CBitmapHolder>();
    a.rotation = 30;
    a.fontName = u"IPAGothic";
    // The texture is shared through its shared_ptr, but owner must stay the address of b. A plain
    // memberwise copy would leave b's fills pointing at a.
    b.CopyFrom(a);
    EXPECT_EQ(b.textFill.texture, a.textFill.texture);
    EXPECT_EQ(b.textFill.owner, &b);
    EXPECT_FALSE(b.canvasFill.lineResizeAvailable);
    EXPECT_TRUE(a.IsSame(b));
    b.textFill.textureMode = 1;
    EXPECT_TRUE(a.IsSame(b));
    // Both holders are empty and still count as different: the comparison goes by the holder, not
    // by its contents.
    b.textFill.texture = std::make_shared<CBitmapHolder>();  // the same file loaded again
    EXPECT_FALSE(a.IsSame(b));
}

// Of the twelve combinations only type 2 with mode 0 or 1 answers false. The other types answer
// true whatever their mode.
TEST(CVLBrushInfoTest, UsesLineRectOnlyForTexturesStretchedPerLine)
{
    CVLBrushInfo f;
    for (int type = 0; type <= 3; ++type)
        for (int mode = 0; mode <= 2; ++mode) {
            f.fillType = type;
            f.textureMode = mode;
            EXPECT_EQ(f.UsesLineRect(), !(type == 2 && mode <= 1)) << type << "/" << mode;
        }
}

TEST(CVLParamsTest, StringFormatFollowsAlignmentAndDirection)
{
    CVLParams p;
    // Alignments 0 to 2 pass through; 3 and -1 lie outside the range and fall back to 0.
    for (int align : {0, 1, 2, 3, -1}) {
        p.alignment = align;
        EXPECT_EQ(p.MakeStringFormat().alignment, align >= 0 && align <= 2 ? align : 0);
    }
    // The loop leaves alignment at -1, so the flags are read under the fallback. Direction 1 adds
    // the two lowest bits, 0x5800 to 0x5803, and direction 2 adds none.
    EXPECT_EQ(p.MakeStringFormat().flags, 0x5800);
    p.direction = 1;
    EXPECT_EQ(p.MakeStringFormat().flags, 0x5803);
    p.direction = 2;
    EXPECT_EQ(p.MakeStringFormat().flags, 0x5800);
}

}  // namespace
}  // namespace vitrelle
