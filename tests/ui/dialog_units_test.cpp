// SPDX-License-Identifier: MIT
#include "dialog_units.h"

#include <QFont>

#include <gtest/gtest.h>

namespace vitrelle {
namespace {

// Checks the arithmetic from dialog units to pixels in three steps: the rounding of a * b / c,
// rectangles under fixed base units of 7 by 13, and base units measured from a font. A horizontal
// value is multiplied by the base width and divided by 4, a vertical one by the base height and
// divided by 8. Only the last test depends on an installed font.
struct MulDivCase {
    int a, b, c, expected;
};

class DialogUnitsMulDiv : public ::testing::TestWithParam<MulDivCase> {};

// The negative case tells the roundings apart: -2 * 7 / 4 is -3.5 and must give -4, while adding a
// half and rounding down would give -3.
TEST_P(DialogUnitsMulDiv, RoundsHalfAwayFromZero)
{
    const MulDivCase& c = GetParam();
    EXPECT_EQ(CDialogUnits::MulDiv(c.a, c.b, c.c), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DialogUnitsMulDiv,
                         ::testing::Values(MulDivCase{0, 7, 4, 0}, MulDivCase{3, 7, 4, 5},  // 5.25
                                           MulDivCase{2, 7, 4, 4},                          // 3.5 up
                                           MulDivCase{1, 13, 8, 2},                         // 1.625
                                           MulDivCase{4, 13, 8, 7},                         // 6.5 up
                                           MulDivCase{-2, 7, 4, -4},                        // -3.5 away from 0
                                           MulDivCase{504, 7, 4, 882}, MulDivCase{404, 13, 8, 657}));

TEST(DialogUnits, TemplateRectanglesConvertPositionAndSizeSeparatelyAndMapDialogRectConvertsEdges)
{
    const CDialogUnits units(7, 13);
    // x 1 -> 1.75 -> 2, width 3 -> 5.25 -> 5; y 1 -> 1.625 -> 2, height 3 -> 4.875 -> 5.
    EXPECT_EQ(units.ControlRect(1, 1, 3, 3), QRect(2, 2, 5, 5));
    // Edges: left 2, right 4 -> 7; top 2, bottom 4 -> 6.5 -> 7.
    EXPECT_EQ(units.MapDialogRect(1, 1, 4, 4), QRect(2, 2, 5, 5));
    // Converting edges makes a size depend on its position: with a base width of 7, one unit from
    // x 1 is 4 - 2 = 2 pixels, but from x 2 it is 5 - 4 = 1.
    EXPECT_EQ(units.MapDialogRect(0, 0, 4, 4).height(), 7);
    EXPECT_EQ(units.MapDialogSize(504, 404), QSize(882, 657));
}

TEST(DialogUnits, BaseUnitsOfThePinnedTestFont)
{
    // DejaVu Sans, the only Latin face the tests see: 8 pt at 96 dpi is 353 px for the 52 letters.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    const CDialogUnits units = CDialogUnits::FromFont(font);
    EXPECT_EQ(units.BaseWidth(), 7);
    EXPECT_EQ(units.BaseHeight(), 13);

    font.setPointSize(16);
    const CDialogUnits doubled = CDialogUnits::FromFont(font);
    // The width is rounded to whole pixels, so doubling 7 can miss the rounded double by one.
    EXPECT_NEAR(doubled.BaseWidth(), 2 * units.BaseWidth(), 1);
    EXPECT_NEAR(doubled.BaseHeight(), 2 * units.BaseHeight(), 2);
}

}  // namespace
}  // namespace vitrelle
