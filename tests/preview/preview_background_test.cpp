// SPDX-License-Identifier: MIT
#include "preview_background.h"

#include <QColor>

#include <gtest/gtest.h>

namespace vitrelle {
namespace {

// One mode number and what the background must report for it: the label and both checkerboard
// colours.
struct ModeCase {
    int mode;
    const char* label;
    ARGB base;
    ARGB cell;
};

class PreviewBackgroundModes : public ::testing::TestWithParam<ModeCase> {};

// Checks the cell colour twice, directly and through the brush, so the two cannot drift apart.
TEST_P(PreviewBackgroundModes, GiveTheirColoursAndACellBrushOfTheCellColour)
{
    const ModeCase& c = GetParam();
    CPreviewBackground background;
    background.SetMode(c.mode);
    EXPECT_EQ(background.BaseColor(), c.base);
    EXPECT_EQ(background.CellColor(), c.cell);
    EXPECT_EQ(background.CellBrush().style(), Qt::SolidPattern);
    EXPECT_EQ(background.CellBrush().color().rgba(), c.cell);
    EXPECT_STREQ(CPreviewBackground::ModeEntry(c.mode).label, c.label);
}

// Modes 0 to 5 are the real entries; 6, -1 and 1000 must all act as mode 5. A cell is darker than
// its base by 10 per channel in the three greys (0xF5 to 0xEB) and by 5 in the colours (0xB7 to
// 0xB2).
INSTANTIATE_TEST_SUITE_P(
    EveryModeAndOutOfRange, PreviewBackgroundModes,
    ::testing::Values(ModeCase{0, "明", 0xFFF5F5F5, 0xFFEBEBEB}, ModeCase{1, "中", 0xFF808080, 0xFF767676},
                      ModeCase{2, "暗", 0xFF404040, 0xFF363636}, ModeCase{3, "赤", 0xFFB7625E, 0xFFB25D59},
                      ModeCase{4, "緑", 0xFF429B52, 0xFF3D964D}, ModeCase{5, "青", 0xFF5B8CB9, 0xFF5687B4},
                      ModeCase{6, "青", 0xFF5B8CB9, 0xFF5687B4}, ModeCase{-1, "青", 0xFF5B8CB9, 0xFF5687B4},
                      ModeCase{1000, "青", 0xFF5B8CB9, 0xFF5687B4}),
    [](const auto& info) {
        // Test names cannot hold a minus sign, so mode -1 becomes "Modem1".
        const int mode = info.param.mode;
        return std::string("Mode") + (mode < 0 ? std::string("m").append(std::to_string(-mode)) : std::to_string(mode));
    });

TEST(PreviewBackground, StartsBlackAndSignalsOnlyRealChanges)
{
    CPreviewBackground background;
    EXPECT_EQ(background.BaseColor(), 0xFF000000u);
    EXPECT_EQ(background.CellColor(), 0xFF000000u);
    EXPECT_EQ(background.CellBrush().color().rgba(), 0xFF000000u);

    int changes = 0;
    QObject::connect(&background, &CPreviewBackground::changed, [&] { ++changes; });
    background.SetMode(1);
    EXPECT_EQ(changes, 1);
    background.SetMode(1);
    EXPECT_EQ(changes, 1);
    // Out of range, so it resolves to the entry of mode 5. That is why SetMode(5) below changes
    // nothing and must not signal.
    background.SetMode(9);  // 青
    EXPECT_EQ(changes, 2);
    background.SetMode(5);  // 青 again
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace vitrelle
