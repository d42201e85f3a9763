// SPDX-License-Identifier: MIT
// Lines longer than the wrapping width break into several, which are then lines like any other.
#include "gfx/layout_cache.h"
#include "render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vitrelle {
namespace {

using Lines = std::vector<std::u16string>;

// IPAGothic sets every kana and kanji one em wide and every Latin letter half an em, so widths
// in ems say exactly where a line must break.
struct WrapCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its suite.
    const char* label;
    std::u16string text;
    bool vertical;
    // Lets a line break inside a word. Punctuation rules still hold: the full stop and bracket
    // cases set this and keep those characters off the wrong end of a line.
    bool anyCharacter;
    float ems;  // the width
    Lines expected;
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {
protected:
    CVLRenderContext context;
};

TEST_P(WrapTest, BreaksWhereLineBreakingAllowsWithinTheWidth)
{
    const WrapCase& c = GetParam();
    CVLParams p;
    p.fontName = u"IPAGothic";
    p.direction = c.vertical ? CVLParams::kVertical : CVLParams::kHorizontal;
    const CVLFontPtr font = context.FontCache().GetFont(p.fontName, p.fontSize, p.FontStyleBits());
    const CVLStringFormat format = p.MakeStringFormat();
    // Measuring one kana turns ems into pixels, so the cases do not depend on the default font
    // size.
    const float em = context.Measuring().MeasureString(u"あ", *font, format).height;
    const float width = c.ems * em;
    const Lines lines = context.Layouts()->Wrap(c.text, *font, format, ChooseTextHint(p), width, c.anyCharacter);
    EXPECT_EQ(lines, c.expected);
    for (const auto& line : lines) {
        const CVLSizeF box = context.Measuring().MeasureString(line, *font, format);
        // A column's length is its box height. The half pixel allows for rounding in the measured
        // sizes.
        EXPECT_LE(c.vertical ? box.height : box.width, width + 0.5f) << "too long: " << line.size();
        // Fatal, since front() on an empty string is undefined.
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.front(), u'、') << "a line starts with a comma";
        EXPECT_NE(line.front(), u'。') << "a line starts with a full stop";
    }
}

// Widths fall between whole counts so that rounding cannot move a break. "ab cd" takes 2.5 ems and
// fits in 2.75, while a third word does not. At 3.5 ems three kana fit, but in "あいう、えお" the comma
// would then open the second line, so う moves down with it. An opening bracket that would end a
// line moves down in the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(
        WrapCase{"ShortLineStaysWhole", u"ab cd", false, false, 10, {u"ab cd"}},
        WrapCase{"WordsAtSpacesWhichAreLeftOut", u"ab cd ef", false, false, 2.75f, {u"ab cd", u"ef"}},
        WrapCase{"EveryWordItsOwnLine", u"ab cd ef", false, false, 1.25f, {u"ab", u"cd", u"ef"}},
        WrapCase{"LongWordFallsBackToCharacters", u"abcdefgh", false, false, 1.75f, {u"abc", u"def", u"gh"}},
        WrapCase{"CharacterModeIgnoresWords", u"ab cdef", false, true, 1.75f, {u"ab", u"cde", u"f"}},
        WrapCase{"KanaBetweenAnyTwo", u"あいうえおかき", false, false, 3.5f, {u"あいう", u"えおか", u"き"}},
        WrapCase{"CommaNeverStartsALine", u"あいう、えお", false, false, 3.5f, {u"あい", u"う、え", u"お"}},
        WrapCase{"FullStopNeverStartsALine", u"あいう。えお", false, true, 3.5f, {u"あい", u"う。え", u"お"}},
        WrapCase{"OpeningBracketNeverEndsALine", u"あい「うえ」", false, true, 3.5f, {u"あい", u"「う", u"え」"}},
        WrapCase{"SmallKanaNeverStartsALine", u"あいっえお", false, true, 2.5f, {u"あ", u"いっ", u"えお"}},
        WrapCase{"ColumnsBreakAtTheirLength", u"あいうえおかき", true, false, 3.5f, {u"あいう", u"えおか", u"き"}},
        WrapCase{"ColumnCommaNeverStartsOne", u"あいう、えお", true, false, 3.5f, {u"あい", u"う、え", u"お"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Sizes are compared as well as pixels, because a 2 x 3 and a 3 x 2 image of one colour hold equal
// pixel lists.
bool SamePixels(const CVLBitmap& a, const CVLBitmap& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && a.StraightPixels() == b.StraightPixels();
}

struct WrappedRenderCase {
    const char* label;
    int direction;
    int alignment;
    int style;
    float aspect;
    // In pixels along the line. 90 holds three kana (80) but not four (106.7). At aspect 2 a
    // horizontal kana is 53.3 wide, so 120 holds two; a column's length is not stretched, so 90
    // still holds three.
    std::int32_t width;
    std::u16string text;
    std::u16string broken;  // the same text with the breaks the width makes written out
};

class WrappedRenderTest : public ::testing::TestWithParam<WrappedRenderCase> {};

// Alignment, line pitch, outlines and shadows treat a wrapped line as a line: the picture is the
// one of the text with its breaks written out.
TEST_P(WrappedRenderTest, DrawsWhatTheBrokenTextDraws)
{
    const WrappedRenderCase& c = GetParam();
    CVLParams p;
    p.fontName = u"IPAGothic";
    p.fontSize = 20;
    p.direction = c.direction;
    p.alignment = c.alignment;
    p.aspect = c.aspect;
    p.lineSpacing = 130;
    p.SetStyle(c.style);
    CVLParams wrapped;
    // Copied after every other setting is made, so the two records differ in the wrapping width
    // alone.
    wrapped.CopyFrom(p);
    wrapped.extra.wrapWidth = c.width;
    CVLRenderContext context;
    const auto reference = Render(context, c.broken, p);
    const auto image = Render(context, c.text, wrapped);
    // Both must exist before SamePixels takes them by reference.
    ASSERT_TRUE(reference && image);
    EXPECT_TRUE(SamePixels(*image, *reference));
}

// At 20 pt a kana is 26.67 pixels wide or tall.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrappedRenderTest,
    ::testing::Values(WrappedRenderCase{"CentredWithOutline", CVLParams::kHorizontal, 1, CVLParams::kOutline, 1, 90,
                                        u"あいうえおか\nきく", u"あいう\nえおか\nきく"},
                      WrappedRenderCase{"RightAlignedWithShadows", CVLParams::kHorizontal, 2, CVLParams::kShadow2, 1,
                                        90, u"あいうえ", u"あいう\nえ"},
                      WrappedRenderCase{"StretchedLinesAreNarrower", CVLParams::kHorizontal, 0, CVLParams::kPlain, 2,
                                        120, u"あいうえ", u"あい\nうえ"},
                      WrappedRenderCase{"ColumnsWithOutline", CVLParams::kVertical, 1, CVLParams::kOutline2, 1, 90,
                                        u"あいうえおか", u"あいう\nえおか"},
                      WrappedRenderCase{"StretchKeepsColumnLength", CVLParams::kVertical, 0, CVLParams::kPlain, 2, 90,
                                        u"あいうえ", u"あいう\nえ"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WrapRenderTest, AWidthNoLineReachesChangesNothing)
{
    CVLParams p;
    p.fontName = u"IPAGothic";
    p.SetStyle(CVLParams::kOutline);
    CVLParams wide;
    wide.CopyFrom(p);
    // Far wider than either line, so wrapping is switched on but has nothing to break; the space
    // and the written line break must come through unchanged.
    wide.extra.wrapWidth = 5000;
    CVLRenderContext context;
    const auto reference = Render(context, u"ab cd\nあいう", p);
    const auto image = Render(context, u"ab cd\nあいう", wide);
    ASSERT_TRUE(reference && image);
    EXPECT_TRUE(SamePixels(*image, *reference));
}

}  // namespace
}  // namespace vitrelle
