// SPDX-License-Identifier: MIT
#include "colour/brush_color_dialog_fixture.h"

#include "color_dialog_templates.h"
#include "gradient_stops_editor.h"
#include "vl_color_sample_ctrl.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>

namespace vitrelle::test {
namespace {

using Stops = std::vector<CVLGradientExtra::Stop>;

constexpr ARGB kFirst = 0xFF112233, kLast = 0xFF445566;

class GradientStopsEditorTest : public BrushColorDialogTest {
protected:
    // The dialog on the glyph fill as a two-colour gradient, with the stops editor open.
    CGradientStopsEditor* OpenEditor(CVLBrushInfo& fill)
    {
        fill.fillType = CVLBrushInfo::kGradient;
        fill.gradientColor1 = kFirst;
        fill.gradientColor2 = kLast;
        Open(fill);
        EXPECT_TRUE(Shown(kIdGradientDetailsButton));
        QTest::mouseClick(FindControl(dialog, kIdGradientDetailsButton), Qt::LeftButton);
        CGradientStopsEditor* editor = dialog->StopsEditor();
        EXPECT_NE(editor, nullptr);
        if (editor != nullptr) {
            EXPECT_TRUE(editor->isVisible());
        }
        return editor;
    }

    static void ChooseIn(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    QComboBox* StopCombo() const { return FindControl<QComboBox>(dialog, kIdGradientColorCombo); }
};

TEST_F(GradientStopsEditorTest, DetailsButtonOnlyForGradientsOfARecord)
{
    Open(params.textFill);
    EXPECT_FALSE(Shown(kIdGradientDetailsButton)) << "a solid fill has no stops";
    Choose(dialog, kIdFillTypeCombo, CVLBrushInfo::kGradient);
    EXPECT_TRUE(Shown(kIdGradientDetailsButton));
    EXPECT_EQ(StopCombo()->count(), 2) << "two colours to choose from, as ever";
    dialog->close();
    RunDeferredDeletes();

    // A fill without a record has nowhere to keep an angle or more stops.
    CVLBrushInfo loose;
    loose.fillType = CVLBrushInfo::kGradient;
    Open(loose);
    EXPECT_TRUE(Shown(kIdSwapButton));
    EXPECT_FALSE(Shown(kIdGradientDetailsButton));
}

TEST_F(GradientStopsEditorTest, AddsPlacesColoursAndRemovesStops)
{
    CGradientStopsEditor* editor = OpenEditor(params.textFill);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->RemoveButton()->isEnabled()) << "two stops are the fewest";

    // A stop added after the first lies halfway to the next, in the first's colour, and is the
    // one the colour fields now edit.
    QTest::mouseClick(editor->AddButton(), Qt::LeftButton);
    EXPECT_EQ(params.textFill.GradientStops(), (Stops{{kFirst, 0}, {kFirst, 50}, {kLast, 100}}));
    EXPECT_EQ(StopCombo()->count(), 3);
    EXPECT_EQ(dialog->ColorIndex(), 1);
    EXPECT_EQ(editor->StopBox()->currentIndex(), 1);
    ASSERT_FALSE(reported.empty());

    TypeInto(dialog, kIdRedEdit, "255");
    EXPECT_EQ(params.textFill.GradientStops()[1].color, 0xFFFF2233u);
    EXPECT_EQ(params.textFill.gradientColor1, kFirst) << "the ends keep their colours";
    EXPECT_EQ(params.textFill.gradientColor2, kLast);

    // The position may go only as far as the neighbours.
    EXPECT_EQ(editor->PositionBox()->minimum(), 0);
    EXPECT_EQ(editor->PositionBox()->maximum(), 100);
    editor->PositionBox()->setValue(30);
    EXPECT_FLOAT_EQ(params.textFill.GradientStops()[1].position, 30);

    // Choosing a stop in the colour dialog shows its colour and its place in the editor.
    Choose(dialog, kIdGradientColorCombo, 2);
    EXPECT_EQ(editor->StopBox()->currentIndex(), 2);
    EXPECT_EQ(editor->PositionBox()->minimum(), 30);
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#445566"));
    // And the other way round.
    ChooseIn(editor->StopBox(), 0);
    EXPECT_EQ(dialog->ColorIndex(), 0);
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#112233"));

    // Adding up to eight, then no more.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(editor->AddButton(), Qt::LeftButton);
    EXPECT_EQ(params.textFill.GradientStops().size(), CVLGradientExtra::kMaxStops);
    EXPECT_FALSE(editor->AddButton()->isEnabled());

    // Removing the first stop makes the next one the first: its colour becomes colour 1.
    while (params.textFill.GradientStops().size() > 3) {
        ChooseIn(editor->StopBox(), 1);
        QTest::mouseClick(editor->RemoveButton(), Qt::LeftButton);
    }
    ChooseIn(editor->StopBox(), 0);
    const ARGB second = params.textFill.GradientStops()[1].color;
    QTest::mouseClick(editor->RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(params.textFill.GradientStops().size(), 2u);
    EXPECT_EQ(params.textFill.gradientColor1, second);
    EXPECT_EQ(StopCombo()->count(), 2);
}

TEST_F(GradientStopsEditorTest, SwapReversesEveryStopAndTheAngleAndSpanGoIntoTheRecord)
{
    CGradientStopsEditor* editor = OpenEditor(params.textFill);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(params.textFill.SetGradientStops({{kFirst, 0}, {0xFF00FF00, 30}, {kLast, 90}}));
    dialog->SyncFromBrush();
    EXPECT_EQ(StopCombo()->count(), 3);
    EXPECT_TRUE(reported.empty()) << "the host's own change is not reported back";

    QTest::mouseClick(FindControl(dialog, kIdSwapButton), Qt::LeftButton);
    EXPECT_EQ(params.textFill.GradientStops(), (Stops{{kLast, 10}, {0xFF00FF00, 70}, {kFirst, 100}}));
    EXPECT_EQ(params.textFill.gradientColor1, kLast);
    EXPECT_EQ(reported.size(), 1u);

    editor->AngleBox()->setValue(270);
    EXPECT_FLOAT_EQ(params.extra.textGradient.angle, 270);
    ChooseIn(editor->SpanBox(), 1);
    EXPECT_EQ(params.extra.textGradient.span, CVLGradientExtra::kSpanWhole);
    EXPECT_EQ(reported.size(), 3u);

    // The sample follows: at 270 degrees the first colour is on its left, the last on its right.
    const QImage sample = dialog->Sample()->grab().toImage();
    const int middle = sample.height() / 2;
    EXPECT_NEAR(qRed(sample.pixel(0, middle)), 0x44, 8);
    EXPECT_NEAR(qRed(sample.pixel(sample.width() - 1, middle)), 0x11, 8);
}

TEST_F(GradientStopsEditorTest, TheCanvasGradientHasNoSpanToChoose)
{
    CGradientStopsEditor* editor = OpenEditor(params.canvasFill);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->SpanBox()->isVisibleTo(editor));
    EXPECT_TRUE(editor->AngleBox()->isVisibleTo(editor));
    editor->AngleBox()->setValue(45);
    EXPECT_FLOAT_EQ(params.extra.canvasGradient.angle, 45);
    EXPECT_TRUE(params.extra.textGradient.IsDefault());
}

}  // namespace
}  // namespace vitrelle::test
