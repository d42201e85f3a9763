// SPDX-License-Identifier: MIT
#include "colour/brush_color_dialog_fixture.h"

#include "color_dialog_templates.h"
#include "color_picker_ctrl.h"
#include "color_value_editor.h"
#include "colour_model.h"
#include "lightness_picker_ctrl.h"
#include "vl_color_sample_ctrl.h"

#include <QSlider>

#include <ostream>

namespace vitrelle::test {
namespace {

// Checks that a colour dialog keeps its text fields, hue and saturation area, lightness strip,
// opacity trackbar and sample in step with the fill it edits. A typical test prepares the fill,
// opens the dialog on it, acts through one control, then compares the other views and the fill
// itself. The fixture copies the fill whenever the dialog reports a change, so the tests can see
// both that the fill was updated before the report and how many reports one action caused.
// Expected colours are built from the colour model's own HLS conversions rather than from literals
// wherever rounding matters.
ARGB ArgbOf(int a, const CRgbColor& c)
{
    return MakeARGB(a, c.r, c.g, c.b);
}

// What one value field holds after the user typed into it, and what it shows after leaving it.
struct FieldCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    int id;
    const char* typed;
    const char* shownAfterLeaving;
    ARGB colour;  // the fill's colour while the text is still as typed
};

// GoogleTest prints a parameter through this operator; without it a failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const FieldCase& c)
{
    return out << c.name;
}

// The base fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ValueFieldTest : public BrushColorDialogTest, public ::testing::WithParamInterface<FieldCase> {};

// Separates the text in the field from the value held. Typing 300 into R leaves "300" on screen
// while the fill already holds 255, so 0xFF336699 becomes 0xFFFF6699; the text turns into "255"
// only when focus leaves. Text that starts with digits counts up to the first other character, so
// "12px" is 12, or 0x0C in the blue byte, while "abc" and negative numbers give 0.
TEST_P(ValueFieldTest, ClampsWhileTypingAndWritesTheHeldValueBackOnLeaving)
{
    const FieldCase& c = GetParam();
    params.textFill.color = 0xFF336699;
    Open(params.textFill);

    TypeInto(dialog, c.id, c.typed);
    EXPECT_EQ(FieldText(dialog, c.id), QString::fromLatin1(c.typed)) << "the text stays as typed until leaving";
    EXPECT_EQ(params.textFill.color, c.colour);
    // Stops the test here if nothing was reported, since back() on an empty vector is undefined.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back().color, c.colour) << "reported after the fill was updated";

    // The id names the field that receives the focus, not the one being left.
    LeaveField(dialog, kIdHexEdit);
    EXPECT_EQ(FieldText(dialog, c.id), QString::fromLatin1(c.shownAfterLeaving));
    EXPECT_EQ(params.textFill.color, c.colour) << "leaving a field changes nothing";
}

// 0xFF336699 is R 51, G 102, B 153; H 140, L 96, S 120.
INSTANTIATE_TEST_SUITE_P(Table, ValueFieldTest,
                         ::testing::Values(FieldCase{"RedAboveLimit", kIdRedEdit, "300", "255", 0xFFFF6699},
                                           FieldCase{"RedEmpty", kIdRedEdit, "", "0", 0xFF006699},
                                           FieldCase{"GreenNegative", kIdGreenEdit, "-7", "0", 0xFF330099},
                                           FieldCase{"BlueTrailingText", kIdBlueEdit, "12px", "12", 0xFF33660C},
                                           FieldCase{"AlphaWord", kIdAlphaEdit, "abc", "0", 0x00336699},
                                           FieldCase{"AlphaHalf", kIdAlphaEdit, "128", "128", 0x80336699},
                                           FieldCase{"HueAboveLimit", kIdHueEdit, "250", "239",
                                                     ArgbOf(255, HlsToRgb(239, 96, 120))},
                                           FieldCase{"SaturationAboveLimit", kIdSaturationEdit, "999", "240",
                                                     ArgbOf(255, HlsToRgb(140, 96, 240))},
                                           FieldCase{"LightnessZero", kIdLightnessEdit, "0", "0", 0xFF000000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two edits build up one colour: R 200 on black, then G 100, give 0xC8 and 0x64, hence #C86400.
// The HLS fields, area and strip must follow the final RGB value, not the one after the first
// edit.
TEST_F(BrushColorDialogTest, AnRgbEditMovesTheOtherViewsAlong)
{
    params.textFill.color = 0xFF000000;
    Open(params.textFill);
    TypeInto(dialog, kIdRedEdit, "200");
    TypeInto(dialog, kIdGreenEdit, "100");

    const CHlsColor hls = RgbToHls(200, 100, 0);
    EXPECT_EQ(FieldText(dialog, kIdHueEdit), QString::number(hls.h));
    EXPECT_EQ(FieldText(dialog, kIdSaturationEdit), QString::number(hls.s));
    EXPECT_EQ(FieldText(dialog, kIdLightnessEdit), QString::number(hls.l));
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#C86400"));
    const auto* area = FindControl<CColorPickerCtrl>(dialog, kIdHueSaturationArea);
    const auto* strip = FindControl<CLightnessPickerCtrl>(dialog, kIdLightnessStrip);
    EXPECT_EQ(area->Hue(), hls.h);
    EXPECT_EQ(area->Saturation(), hls.s);
    EXPECT_EQ(strip->Hue(), hls.h);
    EXPECT_EQ(strip->Lightness(), hls.l);
    EXPECT_EQ(params.textFill.color, 0xFFC86400u);
    EXPECT_EQ(QColor(PixelOf(dialog->Sample(), {10, 10})), QColor(200, 100, 0));
}

// The area sets hue and saturation and takes lightness from the current colour, so the grey start
// fixes lightness at 120. The picked point gives saturation 240 - 60 = 180.
TEST_F(BrushColorDialogTest, PickingInTheAreaWritesTheFieldsTheFillAndTheSample)
{
    params.textFill.color = 0xFF808080;  // grey: lightness 120
    Open(params.textFill);
    auto* area = FindControl<CColorPickerCtrl>(dialog, kIdHueSaturationArea);
    const QPoint point(40, 60);  // hue 40, saturation 180
    QTest::mouseClick(area, Qt::LeftButton, {}, point);

    const CHlsColor was = RgbToHls(128, 128, 128);
    const CRgbColor rgb = HlsToRgb(40, was.l, 180);
    // Writing the result into the fields, the strip and the sample must not come back as further
    // changes, and the release at the pressed point adds none.
    ASSERT_EQ(reported.size(), 1u) << "a click is one change";
    EXPECT_EQ(reported.front().color, ArgbOf(255, rgb));
    EXPECT_EQ(FieldText(dialog, kIdHueEdit), QStringLiteral("40"));
    EXPECT_EQ(FieldText(dialog, kIdSaturationEdit), QStringLiteral("180"));
    EXPECT_EQ(FieldText(dialog, kIdRedEdit), QString::number(rgb.r));
    EXPECT_EQ(FieldText(dialog, kIdGreenEdit), QString::number(rgb.g));
    EXPECT_EQ(FieldText(dialog, kIdBlueEdit), QString::number(rgb.b));
    auto* strip = FindControl<CLightnessPickerCtrl>(dialog, kIdLightnessStrip);
    EXPECT_EQ(strip->Hue(), 40);
    EXPECT_EQ(strip->Saturation(), 180);
    EXPECT_EQ(QColor(PixelOf(dialog->Sample(), {5, 5})), QColor(rgb.r, rgb.g, rgb.b));

    // The strip changes lightness alone.
    QTest::mouseClick(strip, Qt::LeftButton, {}, {5, 240 - 200});
    // The click at y = 40 picks lightness 240 - 40 = 200. Hue 40 and saturation 180 must stay as
    // picked; deriving them again from 8-bit RGB could shift them by rounding.
    const CRgbColor light = HlsToRgb(40, 200, 180);
    EXPECT_EQ(params.textFill.color, ArgbOf(255, light));
    EXPECT_EQ(FieldText(dialog, kIdLightnessEdit), QStringLiteral("200"));
    EXPECT_EQ(area->Hue(), 40);
}

// The press reports (10, 230), the first move (20, 230) and the last move (30, 225). The repeated
// move and the release land on points already picked, so five mouse events give three reports.
// Lightness stays that of the starting grey throughout.
TEST_F(BrushColorDialogTest, DraggingReportsOncePerChangedPointEachAfterTheFillChanged)
{
    params.textFill.color = 0xFF808080;
    Open(params.textFill);
    auto* area = FindControl<CColorPickerCtrl>(dialog, kIdHueSaturationArea);
    QTest::mousePress(area, Qt::LeftButton, {}, {10, 10});
    QTest::mouseMove(area, {20, 10});
    QTest::mouseMove(area, {20, 10});
    QTest::mouseMove(area, {30, 15});
    QTest::mouseRelease(area, Qt::LeftButton, {}, {30, 15});

    const int lightness = RgbToHls(128, 128, 128).l;
    const std::vector<std::pair<int, int>> points = {{10, 230}, {20, 230}, {30, 225}};
    // The loop indexes reported by the positions in points, so a size mismatch has to end the test
    // first.
    ASSERT_EQ(reported.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(reported[i].color, ArgbOf(255, HlsToRgb(points[i].first, lightness, points[i].second))) << i;
    }
}

// Hex text is applied at each keystroke but normalised only on leaving. An opaque colour is
// written with six digits even though this fill allows alpha; a translucent one gets eight, in
// upper case.
TEST_F(BrushColorDialogTest, HexTypingKeepsTheTextAndFillsItOutOnLeaving)
{
    params.textFill.alphaAllowed = 1;
    params.textFill.color = 0xFF123456;
    Open(params.textFill);

    TypeInto(dialog, kIdHexEdit, "#");
    EXPECT_EQ(params.textFill.color, 0xFF000000u) << "'#' alone is opaque black at once";
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#"));
    LeaveField(dialog, kIdRedEdit);
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#000000"));

    TypeInto(dialog, kIdHexEdit, "#80ff80");
    EXPECT_EQ(params.textFill.color, 0xFF80FF80u);
    // Sends the keys straight to the field so that they are appended; TypeInto would replace the
    // text. The eight digits are then read anew from the left: 80 turns from red into alpha,
    // leaving R FF, G 80 and B 00.
    QTest::keyClicks(FindControl(dialog, kIdHexEdit), QStringLiteral("00"));
    EXPECT_EQ(params.textFill.color, 0x80FF8000u) << "more than six digits carry alpha";
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#80ff8000"));
    EXPECT_EQ(FieldText(dialog, kIdAlphaEdit), QStringLiteral("128"));
    EXPECT_EQ(FindControl<QSlider>(dialog, kIdOpacityTrackbar)->value(), 128);
    EXPECT_EQ(FieldText(dialog, kIdHueEdit), QString::number(RgbToHls(255, 128, 0).h));
    LeaveField(dialog, kIdRedEdit);
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#80FF8000"));
}

// With transparency disallowed, the alpha digits of #40102030 are accepted as text but dropped
// from the stored colour: 0x40 becomes 0xFF and 102030 remains. The edit goes to the first
// gradient colour, the one selected when the dialog opens.
TEST_F(BrushColorDialogTest, OpaqueFillsHideOpacityAndStoreGradientColoursOpaque)
{
    params.textFill.alphaAllowed = 0;
    params.textFill.fillType = CVLBrushInfo::kGradient;
    Open(params.textFill);
    for (int id : {kIdOpacityLabel, kIdOpacityTrackbar, kIdAlphaLabel, kIdAlphaEdit}) {
        EXPECT_FALSE(Shown(id)) << id;
    }
    TypeInto(dialog, kIdHexEdit, "#40102030");
    EXPECT_EQ(params.textFill.gradientColor1, 0xFF102030u);
    LeaveField(dialog, kIdRedEdit);
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#102030")) << "six digits without transparency";
}

// The trackbar and the A field drive each other, so the report counts show that an update from one
// does not echo back through the other.
TEST_F(BrushColorDialogTest, TheTrackbarSetsOpacityAndTheAlphaFieldMovesIt)
{
    params.textFill.alphaAllowed = 1;
    params.textFill.color = 0xFF0000FF;
    Open(params.textFill);
    auto* trackbar = FindControl<QSlider>(dialog, kIdOpacityTrackbar);
    EXPECT_EQ(trackbar->minimum(), 0);
    EXPECT_EQ(trackbar->maximum(), 255);
    EXPECT_EQ(trackbar->value(), 255);

    trackbar->setValue(64);
    EXPECT_EQ(params.textFill.color, 0x400000FFu);
    EXPECT_EQ(FieldText(dialog, kIdAlphaEdit), QStringLiteral("64"));
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#400000FF"));
    EXPECT_EQ(reported.size(), 1u);

    TypeInto(dialog, kIdAlphaEdit, "200");
    EXPECT_EQ(trackbar->value(), 200) << "the A field moves the trackbar";
    // The single report from the trackbar plus one each for 2, 20 and 200 makes four; an echo from
    // the trackbar at each key would make seven.
    EXPECT_EQ(reported.size(), 4u) << "one report per keystroke: the moved trackbar adds none";
}

// The index names a position, not a colour. After R of the second colour goes from 68 to 255, the
// swap moves 0xFF112233 into second place; index 1 still selects that place, so R now shows 0x11,
// which is 17.
TEST_F(BrushColorDialogTest, SecondGradientColourIsEditedAloneAndSwapKeepsTheIndex)
{
    params.textFill.fillType = CVLBrushInfo::kGradient;
    params.textFill.gradientColor1 = 0xFF112233;
    params.textFill.gradientColor2 = 0xFF445566;
    Open(params.textFill);
    EXPECT_TRUE(Shown(kIdGradientColorCombo));
    EXPECT_TRUE(Shown(kIdSwapButton));
    EXPECT_EQ(FieldText(dialog, kIdRedEdit), QStringLiteral("17"));

    Choose(dialog, kIdGradientColorCombo, 1);
    EXPECT_EQ(dialog->ColorIndex(), 1);
    EXPECT_EQ(FieldText(dialog, kIdRedEdit), QStringLiteral("68"));
    EXPECT_TRUE(reported.empty()) << "choosing which colour to edit changes nothing";

    TypeInto(dialog, kIdRedEdit, "255");
    EXPECT_EQ(params.textFill.gradientColor1, 0xFF112233u);
    EXPECT_EQ(params.textFill.gradientColor2, 0xFFFF5566u);

    QTest::mouseClick(FindControl(dialog, kIdSwapButton), Qt::LeftButton);
    EXPECT_EQ(params.textFill.gradientColor1, 0xFFFF5566u);
    EXPECT_EQ(params.textFill.gradientColor2, 0xFF112233u);
    EXPECT_EQ(dialog->ColorIndex(), 1);
    EXPECT_EQ(FieldText(dialog, kIdRedEdit), QStringLiteral("17")) << "the fields show the former first colour";
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#112233"));
    EXPECT_EQ(reported.back().gradientColor2, 0xFF112233u);

    // The sample runs from the first colour at the top to the second at the bottom.
    const QImage sample = dialog->Sample()->grab().toImage();
    // The tolerance of 8 allows for the first and last pixel rows lying slightly inside the
    // gradient's ends.
    EXPECT_NEAR(qRed(sample.pixel(5, 0)), 0xFF, 8);
    EXPECT_NEAR(qRed(sample.pixel(5, sample.height() - 1)), 0x11, 8);
}

// The host writes to the fill directly, then asks the dialog to read it again. Refilling the
// controls must not count as a user's change, or the host would be told of its own edit.
TEST_F(BrushColorDialogTest, SyncFromBrushShowsWhatTheHostChangedWithoutReporting)
{
    params.textFill.alphaAllowed = 1;
    Open(params.textFill);
    EXPECT_TRUE(Shown(kIdAlphaEdit));

    params.textFill.alphaAllowed = 0;
    params.textFill.fillType = CVLBrushInfo::kGradient;
    params.textFill.gradientColor1 = 0xFF00FF00;
    dialog->SyncFromBrush();

    EXPECT_FALSE(Shown(kIdAlphaEdit));
    EXPECT_TRUE(Shown(kIdSwapButton));
    EXPECT_EQ(FindControl<QComboBox>(dialog, kIdFillTypeCombo)->currentIndex(), 1);
    EXPECT_EQ(FieldText(dialog, kIdGreenEdit), QStringLiteral("255"));
    EXPECT_TRUE(reported.empty());
}

// The solid colour and the gradient colours are stored separately, so switching kind copies
// nothing between them and switching back brings #204060 up again. Each switch is one report.
TEST_F(BrushColorDialogTest, ChangingTheKindReportsAndShowsTheColourTheFillKept)
{
    params.textFill.color = 0xFF204060;
    params.textFill.gradientColor1 = 0xFFA0B0C0;
    Open(params.textFill);
    Choose(dialog, kIdFillTypeCombo, 1);
    EXPECT_EQ(params.textFill.fillType, CVLBrushInfo::kGradient);
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#A0B0C0"));
    Choose(dialog, kIdFillTypeCombo, 0);
    EXPECT_EQ(params.textFill.fillType, CVLBrushInfo::kSolid);
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#204060"));
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(BrushColorDialogTest, EscapeClosesOnceReportsTheCloseAndDeletesTheDialog)
{
    Open(params.textFill);
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "Enter does nothing";
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(closings, 1);
    // Closing only schedules the deletion; the QPointer becomes null once the deferred deletes
    // have run.
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(reported.empty());
}

// Builds the dialog without Open because it needs a parent. Deleting the host destroys the dialog
// as its child, without close() being called and without it ever having been shown, yet the host's
// side must still hear of the close exactly once.
TEST_F(BrushColorDialogTest, ADialogDeletedWithItsParentStillReportsItsClose)
{
    auto* host = new QWidget;
    dialog = new CVLSelectColorDialog(QStringLiteral("影の色"), &params.shadowFill, &prompts, host);
    QObject::connect(dialog, &CColorDialogBase::closed, [this] { ++closings; });
    // A widget with a parent is normally embedded in it; this one has to stay a window of its own.
    EXPECT_TRUE(dialog->isWindow());
    delete host;
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(closings, 1);
}

}  // namespace
}  // namespace vitrelle::test
