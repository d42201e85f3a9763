// SPDX-License-Identifier: MIT
#include "colour/colour_dialog_support.h"

#include "brush_info.h"
#include "color_dialog_templates.h"
#include "params.h"
#include "support/scripted_prompts.h"
#include "vl_color_sample_ctrl.h"
#include "vl_select_color_dialog.h"
#include "x_color_sample_ctrl.h"
#include "x_select_color_dialog.h"

#include <ostream>

namespace vitrelle::test {
namespace {

constexpr ARGB kBase = 0xFFB7625E;  // the preview's red background pair
// Each channel is only 5 below kBase, so the board is compared exactly; a loose tolerance could
// take one cell for the other.
constexpr ARGB kCell = 0xFFB25D59;

// Probes in each of the four cells of the first tile and in the tile to its right and below.
struct CellProbe {
    QPoint point;
    ARGB expected;
};
// Cells are 16 pixels wide and the tile repeats every 32. The probe 48, 40 falls on 16, 8 within
// its tile, the top right cell, so it expects kCell. The furthest probe is 63, 63, so the widget
// must be at least 64 by 64.
constexpr CellProbe kBoard[] = {
    {{0, 0}, kBase},   {{15, 15}, kBase}, {{16, 0}, kCell},  {{31, 15}, kCell}, {{0, 16}, kCell},
    {{15, 31}, kCell}, {{16, 16}, kBase}, {{31, 31}, kBase}, {{32, 0}, kBase},  {{48, 0}, kCell},
    {{0, 32}, kBase},  {{48, 40}, kCell}, {{40, 48}, kCell}, {{63, 63}, kBase},
};

// One grab serves all probes. The match is exact, so it works only while the colour over the board
// is fully transparent.
void ExpectBoard(QWidget* sample)
{
    const QImage image = sample->grab().toImage();
    for (const CellProbe& probe : kBoard) {
        EXPECT_EQ(image.pixel(probe.point), probe.expected) << probe.point.x() << ", " << probe.point.y();
    }
}

TEST(CheckerTile, HasTheFirstColourTopLeftAndBottomRightAndTheSecondElsewhere)
{
    const auto tile = CSampleCtrl::MakeCheckerTile(0xFFFFFFFF, 0xFF000000);
    // Asserted first, so that the loops below never read outside the tile.
    ASSERT_EQ(tile->Width(), 32);
    ASSERT_EQ(tile->Height(), 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // True when x and y are both in the first half or both in the second: 20, 20 is the
            // first colour and 20, 4 the second.
            const bool first = (x < 16) == (y < 16);
            ASSERT_EQ(tile->GetPixel(x, y), first ? 0xFFFFFFFFu : 0xFF000000u) << x << ", " << y;
        }
    }
}

TEST(XColorSample, ShowsTheBoardThroughATranslucentColourAndNoneUnderAnOpaqueOne)
{
    CXColorSampleCtrl sample;
    sample.resize(64, 64);
    EXPECT_EQ(sample.objectName(), QStringLiteral("1056"));
    EXPECT_EQ(sample.Color(), 0xFFFFFFFFu);
    sample.MakeCheckerBrush(kBase, kCell);
    sample.SetColor(0x00000000);
    ExpectBoard(&sample);

    sample.SetColor(0x80FFFFFF);
    const QImage half = sample.grab().toImage();
    // Alpha 0x80 is 128 of 255, about half, so red 183 under white comes out near 219 and red 178
    // near 216. The tolerance of 2 absorbs the blend's rounding.
    EXPECT_NEAR(qRed(half.pixel(0, 0)), (0xB7 + 0xFF) / 2, 2);
    EXPECT_NEAR(qRed(half.pixel(16, 0)), (0xB2 + 0xFF) / 2, 2);

    sample.SetColor(0xFF204080);
    const QImage opaque = sample.grab().toImage();
    EXPECT_EQ(opaque.pixel(0, 0), 0xFF204080u);
    EXPECT_EQ(opaque.pixel(16, 0), 0xFF204080u);
}

TEST(XColorSample, ANewBoardReplacesTheOldOne)
{
    CXColorSampleCtrl sample;
    sample.resize(64, 64);
    sample.SetColor(0x00000000);
    EXPECT_FALSE(sample.HasCheckerBrush());
    sample.MakeCheckerBrush(0xFFFFFFFF, 0xFF000000);
    // The first board is painted before it is replaced, so a picture kept from that paint would
    // show up in the next check.
    EXPECT_EQ(PixelOf(&sample, {16, 0}), 0xFF000000u);
    sample.MakeCheckerBrush(kBase, kCell);
    ExpectBoard(&sample);
}

// A fill's board shows exactly when the fill may be translucent; its colours then blend over it.
struct FillCase {
    const char* name;
    bool alphaAllowed;
    ARGB color;
    QRgb atBaseCell;
    QRgb atOtherCell;
};

std::ostream& operator<<(std::ostream& out, const FillCase& c)
{
    return out << c.name;
}

class VLColorSampleFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(VLColorSampleFill, ShowsTheBoardOnlyForATranslucentFill)
{
    const FillCase& c = GetParam();
    // The record is declared before the sample, so the fill that the sample points to is destroyed
    // after it.
    CVLParams record;
    CVLBrushInfo& fill = record.shadowFill;
    fill.alphaAllowed = c.alphaAllowed;
    fill.color = c.color;
    CVLColorSampleCtrl sample;
    sample.resize(64, 48);
    sample.SetFill(&fill);
    // The board is made in every case, even where alpha is not allowed, so its absence there comes
    // from the fill and not from a missing brush.
    sample.MakeCheckerBrush(kBase, kCell);
    const QImage image = sample.grab().toImage();
    EXPECT_EQ(image.pixel(4, 4), c.atBaseCell);
    EXPECT_EQ(image.pixel(20, 4), c.atOtherCell);
}

// In the last case the stored alpha 0x40 is ignored and the colour is drawn as if it were 0xFF. In
// the first, a fully transparent white must leave no trace of white on the board.
INSTANTIATE_TEST_SUITE_P(Table, VLColorSampleFill,
                         ::testing::Values(FillCase{"TransparentShowsTheBoard", true, 0x00FFFFFF, kBase, kCell},
                                           FillCase{"OpaqueHidesTheBoard", true, 0xFF102030, 0xFF102030, 0xFF102030},
                                           FillCase{"NotAllowedDrawsOpaqueWithoutBoard", false, 0x40102030, 0xFF102030,
                                                    0xFF102030}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VLColorSample, TheOffscreenBitmapOnlyGrows)
{
    CVLParams record;
    CVLColorSampleCtrl sample;
    sample.SetFill(&record.textFill);
    sample.resize(40, 30);
    // The bitmap is sized when the sample paints, so each resize needs a grab before the size is
    // read.
    sample.grab();
    EXPECT_EQ(sample.OffscreenSize(), QSize(40, 30));
    sample.resize(20, 50);
    sample.grab();
    // A bitmap too small in one direction is replaced by one of exactly the widget's size, so the
    // width drops from 40 to 20 while the height grows from 30 to 50.
    EXPECT_EQ(sample.OffscreenSize(), QSize(20, 50));
    sample.resize(10, 10);
    const QImage small = sample.grab().toImage();
    // A widget of 10 by 10 fits in the present bitmap, so it is kept, and the picture still has
    // the widget's size.
    EXPECT_EQ(sample.OffscreenSize(), QSize(20, 50));
    EXPECT_EQ(small.size(), QSize(10, 10));
    EXPECT_EQ(small.pixel(9, 9), 0xFF000000u);
}

TEST(ColourDialogSamples, StartWithABlackAndWhiteBoardAndTakeTheHostsPair)
{
    CVLParams record;
    // Fully transparent, like the plain dialog's colour below, so that the sample shows the bare
    // board.
    record.canvasFill.color = 0x00000000;
    CScriptedPrompts prompts;
    CVLSelectColorDialog brush(QStringLiteral("キャンバスの色"), &record.canvasFill, &prompts);
    CXSelectColorDialog plain(QStringLiteral("輪郭の色"));
    plain.SetColor(0x00000000);
    // The list type is spelled out because the two pointers have different types, and a bare
    // braced list could not be deduced.
    for (CColorDialogBase* dialog : std::initializer_list<CColorDialogBase*>{&brush, &plain}) {
        SCOPED_TRACE(dialog->Title().toStdString());
        QWidget* sample = FindControl(dialog, kIdSample);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(PixelOf(sample, {0, 0}), 0xFFFFFFFFu);
        EXPECT_EQ(PixelOf(sample, {16, 0}), 0xFF000000u);
        // The call goes to the dialog and the check to its sample control, so this covers the
        // handing on of the colours too.
        dialog->MakeCheckerBrush(kBase, kCell);
        ExpectBoard(sample);
    }

    // An opaque fill gets no board of its own.
    CVLSelectColorDialog opaque(QStringLiteral("影の色"), &record.shadowFill, &prompts);
    EXPECT_FALSE(opaque.Sample()->HasCheckerBrush());
}

}  // namespace
}  // namespace vitrelle::test
