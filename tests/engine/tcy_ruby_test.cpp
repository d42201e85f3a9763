// SPDX-License-Identifier: MIT
// Tate-chu-yoko (characters upright across one cell of a column) and ruby (a reading over its
// base, right of it in vertical writing).
#include "render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

// Renders short texts and judges the results by their ink and by the geometry that Render reports.
// Record sets up the parameters, CellLength gives the unit in which positions along the text are
// worked out, and InkBox and InkRuns reduce a band of pixel rows to a bounding box or a count of
// separate strokes of ink. The tests set a picture with the feature beside a reference without it,
// so the expectations are differences in cells or pixels rather than stored images.
void Record(CVLParams& p, int direction, int tcyDigits, bool markup)
{
    p.fontName = u"IPAGothic";
    p.fontSize = 32;
    p.direction = direction;
    p.extra.tcyDigits = tcyDigits;
    p.extra.markup = markup ? 1 : 0;
}

// The threshold on alpha drops faint antialiased edges, which could otherwise join neighbouring
// digits into one run or widen a box by a pixel.
bool Inked(ARGB c)
{
    return (c >> 24) > 96;
}

// Starts inside out, so the first inked pixel sets all four edges through min and max. Check
// Empty() before using the sizes: an untouched box has a width of -(1 << 30).
struct CInkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// Looks at rows from fromRow up to but not including toRow, clamped to the image, so the default 1
// << 30 means down to the last row. The box stays in image coordinates and is not relative to
// fromRow.
CInkBox InkBox(const CVLBitmap& image, int fromRow = 0, int toRow = 1 << 30)
{
    const auto pixels = image.StraightPixels();
    CInkBox box;
    for (int y = std::max(fromRow, 0); y < std::min(toRow, image.Height()); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (Inked(pixels[std::size_t(y) * image.Width() + x])) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Runs of inked columns (acrossRows false: along x) or rows within rows [from, to).
int InkRuns(const CVLBitmap& image, int from, int to, bool rows)
{
    const auto pixels = image.StraightPixels();
    // One flag for each column or row of the whole image; a single inked pixel within the band
    // sets it.
    std::vector<bool> inked(std::size_t(rows ? image.Height() : image.Width()), false);
    for (int y = std::max(from, 0); y < std::min(to, image.Height()); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (Inked(pixels[std::size_t(y) * image.Width() + x]))
                inked[std::size_t(rows ? y : x)] = true;
    int runs = 0;
    // A run is counted at its first flag, one that is set while the flag before it is not: 0 1 1 0
    // 1 gives 2.
    for (std::size_t i = 0; i < inked.size(); ++i)
        runs += inked[i] && (i == 0 || !inked[i - 1]) ? 1 : 0;
    return runs;
}

// Measures one full-width character with the record's own font and string format, so the result
// follows its writing direction. The horizontal ruby test takes the same height as its em.
float CellLength(CVLRenderContext& context, const CVLParams& p)
{
    const CVLFontPtr font = context.FontCache().GetFont(p.fontName, p.fontSize, p.FontStyleBits());
    return context.Measuring().MeasureString(u"国", *font, p.MakeStringFormat()).height;
}

// Three renders of one date: digits set across, full-width digits as the measure of two upright
// cells, and the same ASCII digits with the setting off.
TEST(TcyTest, TwoDigitsShareOneCellSideBySide)
{
    CVLRenderContext context;
    CVLParams tcy;
    Record(tcy, CVLParams::kVertical, 2, false);
    CVLParams fullWidth;
    Record(fullWidth, CVLParams::kVertical, 0, false);
    CVLParams sideways;
    Record(sideways, CVLParams::kVertical, 0, false);
    CVLRenderGeometry g;
    CVLRenderGeometry gFull;
    CVLRenderGeometry gSide;
    const auto image = Render(context, u"平成31年", tcy, &g);
    const auto full = Render(context, u"平成３１年", fullWidth, &gFull);
    const auto side = Render(context, u"平成31年", sideways, &gSide);
    ASSERT_TRUE(image && full && side);
    const float cell = CellLength(context, tcy);
    // The two digits take one cell where upright full-width digits take two.
    EXPECT_NEAR(g.maxH, gFull.maxH - cell, 0.5f);
    EXPECT_NEAR(g.maxW, gFull.maxW, 0.5f) << "the column is as thick as before";
    // The third cell: the digits side by side (two runs of inked columns, one of rows); sideways
    // they lie one below the other.
    const int top = int(g.originY - g.halfH + 2 * cell) + 2;
    // Two characters precede the digits, so their cell spans 2 to 3 cells from the column's start
    // at originY - halfH. Two rows are trimmed at each end to keep neighbouring ink out: with a
    // cell of 32 and a start at 0, the band is rows 66 to 93.
    const int bottom = int(g.originY - g.halfH + 3 * cell) - 2;
    EXPECT_EQ(InkRuns(*image, top, bottom, false), 2);
    EXPECT_EQ(InkRuns(*image, top, bottom, true), 1);
    // The sideways image needs its own geometry, since its column is measured separately.
    const int sideTop = int(gSide.originY - gSide.halfH + 2 * cell) + 2;
    const int sideBottom = int(gSide.originY - gSide.halfH + 3 * cell) - 2;
    EXPECT_EQ(InkRuns(*side, sideTop, sideBottom, true), 2);
    // Within the cell: no wider than the column's ink elsewhere.
    const CInkBox digits = InkBox(*image, top, bottom);
    // The band's top lies two rows inside the digits' cell, so top - 4 stops two rows short of
    // that cell and takes in only the characters before it.
    const CInkBox kanji = InkBox(*image, 0, top - 4);
    ASSERT_FALSE(digits.Empty() || kanji.Empty());
    EXPECT_GE(digits.left, kanji.left - 1);
    EXPECT_LE(digits.right, kanji.right + 1);
}

struct RunCase {
    const char* label;
    int direction;
    std::u16string text;
    int digits;
    bool markup;
    bool changes;  // whether the picture differs from the one without tate-chu-yoko
};

class TcyRunTest : public ::testing::TestWithParam<RunCase> {};

// Both renders share text, direction and markup and differ in tcyDigits alone, so any difference
// in the picture comes from that setting.
TEST_P(TcyRunTest, SetsOnlyShortRunsAndPairsAcross)
{
    const RunCase& c = GetParam();
    CVLParams tcy;
    Record(tcy, c.direction, c.digits, c.markup);
    CVLParams none;
    Record(none, c.direction, 0, c.markup);
    CVLRenderContext context;
    const auto image = Render(context, c.text, tcy);
    const auto reference = Render(context, c.text, none);
    ASSERT_TRUE(image && reference);
    // The sizes are compared as well because equal pixel lists alone would not tell apart two
    // images of different shape.
    const bool same = image->Width() == reference->Width() && image->Height() == reference->Height() &&
                      image->StraightPixels() == reference->StraightPixels();
    EXPECT_EQ(!same, c.changes);
}

// The limit applies to a whole run of digits: 2024 stays as it is at 2 instead of being split, and
// goes across at 4. A pair of ! and ? goes across even at a limit of 1, but three marks do not,
// nor does a run touching Latin letters or a decimal point.
INSTANTIATE_TEST_SUITE_P(
    Runs, TcyRunTest,
    ::testing::Values(RunCase{"TwoDigits", CVLParams::kVertical, u"あ12い", 2, false, true},
                      RunCase{"FourDigitsStayWithTwo", CVLParams::kVertical, u"あ2024い", 2, false, false},
                      RunCase{"FourDigitsWithFour", CVLParams::kVertical, u"あ2024い", 4, false, true},
                      RunCase{"TwoDigitsStayWithOne", CVLParams::kVertical, u"あ12い", 1, false, false},
                      RunCase{"ExclamationQuestion", CVLParams::kVertical, u"あ!?い", 2, false, true},
                      RunCase{"QuestionQuestion", CVLParams::kVertical, u"あ??", 1, false, true},
                      RunCase{"ThreeMarksStay", CVLParams::kVertical, u"あ!!!い", 2, false, false},
                      RunCase{"DigitsInALatinWordStay", CVLParams::kVertical, u"あmp3い", 2, false, false},
                      RunCase{"DecimalNumberStays", CVLParams::kVertical, u"あ3.14い", 2, false, false},
                      RunCase{"PairAfterALatinWordStays", CVLParams::kVertical, u"あHi!?", 2, false, false},
                      RunCase{"FullWidthDigitsStay", CVLParams::kVertical, u"あ１２い", 2, false, false},
                      RunCase{"HorizontalWritingHasNoCells", CVLParams::kHorizontal, u"あ12!?い", 2, false, false},
                      RunCase{"WithMarkupToo", CVLParams::kVertical, u"<b>あ12</b>い", 2, true, true}),
    [](const auto& info) { return std::string(info.param.label); });

// With tcyDigits at 0 only the tag can set the digits across. The column must then be two cells
// long, one for the kana and one for all four digits.
TEST(TcyTest, MarkedRunsAreSetAcrossEvenWhenLongerAndCompressedToTheCell)
{
    CVLRenderContext context;
    CVLParams p;
    Record(p, CVLParams::kVertical, 0, true);
    CVLRenderGeometry marked;
    CVLRenderGeometry plain;
    const auto image = Render(context, u"あ<tcy>2024</tcy>", p, &marked);
    ASSERT_TRUE(image && Render(context, u"あ2024", p, &plain));
    const float cell = CellLength(context, p);
    EXPECT_NEAR(marked.maxH, 2 * cell, 0.5f);
    EXPECT_GT(plain.maxH, marked.maxH + cell / 2);
    const int top = int(marked.originY - marked.halfH + cell) + 1;
    const CInkBox digits = InkBox(*image, top, 1 << 30);
    const CInkBox kana = InkBox(*image, 0, top - 2);
    ASSERT_FALSE(digits.Empty() || kana.Empty());
    // Four runs show that the narrowed digits still have gaps between them and do not overlap.
    EXPECT_EQ(InkRuns(*image, top, 1 << 30, false), 4) << "four digits side by side";
    EXPECT_LE(digits.Width(), int(cell) + 1);
    // A cell keeps its digits upright in horizontal writing's sense: in horizontal writing the
    // markup leaves them as they are.
    CVLParams h;
    Record(h, CVLParams::kHorizontal, 0, true);
    const auto across = Render(context, u"あ<tcy>2024</tcy>", h);
    CVLParams hp;
    // The reference has neither tags nor markup parsing, so equal pixels show that the tag itself
    // leaves no trace.
    Record(hp, CVLParams::kHorizontal, 0, false);
    const auto reference = Render(context, u"あ2024", hp);
    ASSERT_TRUE(across && reference);
    EXPECT_EQ(across->StraightPixels(), reference->StraightPixels());
}

TEST(RubyTest, TheReadingLiesAboveItsBaseAndTheLinePitchGrows)
{
    CVLRenderContext context;
    CVLParams p;
    Record(p, CVLParams::kHorizontal, 0, true);
    // Without margins the first line lies in rows 0 to step, which the ink boxes below rely on.
    p.marginLeft = p.marginRight = p.marginTop = p.marginBottom = 0;
    CVLRenderGeometry withRuby;
    CVLRenderGeometry without;
    const auto ruby = Render(context, u"<ruby>漢字<rt>かんじ</rt></ruby>\n漢字", p, &withRuby);
    const auto plain = Render(context, u"漢字\n漢字", p, &without);
    ASSERT_TRUE(ruby && plain);
    const float em = CellLength(context, p);
    EXPECT_GT(withRuby.step, without.step + em / 3) << "the pitch makes room for the reading";
    EXPECT_NEAR(withRuby.maxW, without.maxW, 0.5f) << "a reading narrower than its base widens nothing";
    // The first line's ink: the base as without ruby, the reading above it, centred over it.
    const CInkBox base = InkBox(*plain, 0, int(without.step));
    const CInkBox all = InkBox(*ruby, 0, int(withRuby.step));
    ASSERT_FALSE(base.Empty() || all.Empty());
    EXPECT_GT(all.Height(), base.Height() + em / 4);
    // The height gained over the plain base belongs to the reading. If the ink starts at row 1 and
    // is 42 high against 28, the band ends before row 1 + 14 - 2 = 13, two rows clear of the base.
    const int readingBottom = all.top + (all.Height() - base.Height()) - 2;
    const CInkBox reading = InkBox(*ruby, all.top, readingBottom);
    ASSERT_FALSE(reading.Empty());
    EXPECT_LT(reading.Width(), base.Width());
    // Divided as doubles, because a centre may fall on half a pixel.
    EXPECT_NEAR((reading.left + reading.right) / 2.0, (base.left + base.right) / 2.0, 2.0);
}

TEST(RubyTest, InVerticalWritingTheReadingIsRightOfItsBase)
{
    CVLRenderContext context;
    CVLParams p;
    Record(p, CVLParams::kVertical, 0, true);
    CVLRenderGeometry withRuby;
    CVLRenderGeometry without;
    const auto ruby = Render(context, u"<ruby>漢字<rt>かんじ</rt></ruby>", p, &withRuby);
    const auto plain = Render(context, u"漢字", p, &without);
    ASSERT_TRUE(ruby && plain);
    const float em = CellLength(context, p);
    EXPECT_GT(withRuby.maxW, without.maxW + em / 3) << "the column is thicker by the reading";
    // The reading runs beside the base, so it must not lengthen the column.
    EXPECT_NEAR(withRuby.maxH, without.maxH, 0.5f);
    const CInkBox base = InkBox(*plain);
    const CInkBox all = InkBox(*ruby);
    ASSERT_FALSE(base.Empty() || all.Empty());
    // The base keeps its place from the left; the reading adds ink on the right.
    EXPECT_NEAR(all.left, base.left, 1);
    EXPECT_GT(all.right, base.right + em / 4);
    EXPECT_NEAR(all.top, base.top, 1);
}

TEST(RubyTest, OutlinesSurroundTheReadingToo)
{
    CVLRenderContext context;
    CVLParams p;
    Record(p, CVLParams::kHorizontal, 0, true);
    p.SetStyle(CVLParams::kOutline);
    p.outlineWidth = 3;
    p.outlineColor = 0xFF0000FF;
    const auto ruby = Render(context, u"<ruby>漢<rt>かん</rt></ruby>", p);
    CVLParams fill;
    Record(fill, CVLParams::kHorizontal, 0, true);
    const auto inner = Render(context, u"<ruby>漢<rt>かん</rt></ruby>", fill);
    ASSERT_TRUE(ruby && inner);
    const CInkBox outlined = InkBox(*ruby);
    const CInkBox filled = InkBox(*inner);
    // An outline of 3 around both base and reading adds about 3 rows above and 3 below; asking for
    // 5 leaves one to rounding. Outlining the base alone would add only the lower 3 and fail.
    EXPECT_GE(outlined.Height(), filled.Height() + 5) << "the outline reaches above the reading";
}

TEST(RubyTest, ShadowsShowColourGlyphsOfReadingsAndCellsByTheirShape)
{
    for (const int direction : {CVLParams::kHorizontal, CVLParams::kVertical}) {
        CVLRenderContext context;
        CVLParams p;
        Record(p, direction, 0, true);
        p.SetStyle(CVLParams::kShadow);
        p.textFill.color = 0x00000000;  // the shadow alone
        p.textFill.alphaAllowed = 1;
        p.shadowFill.color = 0xFF0000FF;
        p.shadowOffsetX = p.shadowOffsetY = 4;
        const auto image = Render(context, u"<ruby>漢<rt>🎉</rt></ruby><tcy>🍎</tcy>", p);
        ASSERT_TRUE(image);
        int inked = 0;
        int otherColour = 0;
        // Takes in even the faintest pixels, unlike Inked, and compares colour apart from alpha: a
        // half-covered edge of 0x800000FF still counts as pure blue.
        for (ARGB c : image->StraightPixels())
            if ((c >> 24) > 0) {
                ++inked;
                otherColour += (c & 0xFFFFFF) != 0x0000FF ? 1 : 0;
            }
        // Without this an empty image would pass the colour check.
        EXPECT_GT(inked, 100) << direction;
        EXPECT_EQ(otherColour, 0) << direction << ": a colour glyph kept its colours in the shadow";
    }
}

}  // namespace
}  // namespace vitrelle
