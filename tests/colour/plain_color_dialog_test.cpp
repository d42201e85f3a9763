// SPDX-License-Identifier: MIT
#include "colour/colour_dialog_support.h"

#include "color_dialog_templates.h"
#include "color_picker_ctrl.h"
#include "colour_model.h"
#include "x_color_sample_ctrl.h"
#include "x_select_color_dialog.h"

#include <QPointer>
#include <QSlider>

#include <vector>

namespace vitrelle::test {
namespace {

// Works the plain colour dialog through its fields, hue and saturation area and trackbar, and
// records what it reports. Colours from colorChanged go into sent, and closed signals are counted
// in closings. The tests rest on one rule: a user's change is compared with the colour last sent,
// not with the one the host set through SetColor. The dialog is shown before it is operated, and
// it deletes itself some time after closing.
class PlainColorDialogTest : public ::testing::Test {
protected:
    PlainColorDialogTest()
    {
        QObject::connect(dialog, &CXSelectColorDialog::colorChanged, [this](ARGB color) {
            EXPECT_EQ(dialog->Color(), color) << "the dialog holds what it reports";
            sent.push_back(color);
        });
        QObject::connect(dialog, &CColorDialogBase::closed, [this] { ++closings; });
    }
    // The handlers capture this fixture, so the dialog has to be gone before the members are
    // destroyed. A test that closed it and ran the deferred deletes leaves the pointer null, and
    // close is skipped.
    ~PlainColorDialogTest() override
    {
        if (dialog) {
            dialog->close();
        }
        RunDeferredDeletes();
    }

    bool Shown(int id) const
    {
        const QWidget* control = FindControl(dialog, id);
        return control != nullptr && control->isVisible() && control->isEnabled();
    }

    // The dialog deletes itself, so a plain pointer would dangle after that; QPointer turns null
    // instead.
    QPointer<CXSelectColorDialog> dialog = new CXSelectColorDialog(QStringLiteral("輪郭の色"));
    std::vector<ARGB> sent;
    int closings = 0;
};

TEST_F(PlainColorDialogTest, ARepeatedColourIsNotSentAgainButTheFirstChangeAlwaysIs)
{
    dialog->SetColor(0xFF808080);
    ShowActive(dialog);
    auto* area = FindControl<CColorPickerCtrl>(dialog, kIdHueSaturationArea);
    const QPoint point(60, 40);
    QTest::mouseClick(area, Qt::LeftButton, {}, point);
    QTest::mouseClick(area, Qt::LeftButton, {}, point);
    // The x of 60 is the hue and the y of 40 gives saturation 240 - 40 = 200. The lightness of 120
    // stays from the grey set above.
    const CRgbColor picked = HlsToRgb(60, 120, 200);
    const ARGB expected = MakeARGB(255, picked.r, picked.g, picked.b);
    EXPECT_EQ(sent, std::vector<ARGB>({expected}));

    // The same red again, written another way, gives the same colour: nothing is sent.
    PasteInto(dialog, kIdRedEdit, QStringLiteral("0%1").arg(picked.r));
    EXPECT_EQ(sent.size(), 1u);

    // SetColor shows a colour without sending it, and leaves the last sent colour alone.
    dialog->SetColor(0xFF0000FF);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(dialog->LastSentColor(), expected);
    EXPECT_EQ(FieldText(dialog, kIdBlueEdit), QStringLiteral("255"));
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#0000FF"));
    EXPECT_EQ(FindControl<CColorPickerCtrl>(dialog, kIdHueSaturationArea)->Hue(), 160);
    EXPECT_EQ(dialog->Sample()->Color(), 0xFF0000FFu);

    // Going back to the colour last sent sends nothing, although the host was told another since.
    PasteInto(dialog, kIdHexEdit, QStringLiteral("#%1").arg(expected & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    // The dialog now holds the pasted colour instead of blue, yet it equals the last sent one, so
    // the count stays at 1.
    EXPECT_EQ(dialog->Color(), expected);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(PlainColorDialogTest, TheFirstChangeIsSentEvenWhenItMatchesTheHostsColour)
{
    dialog->SetColor(0xFFFF0000);
    ShowActive(dialog);
    // The leading zero alters the text but not the value of 255, so the field is edited while the
    // colour stays the same.
    PasteInto(dialog, kIdRedEdit, QStringLiteral("0255"));
    EXPECT_EQ(sent, std::vector<ARGB>({0xFFFF0000}));
}

TEST_F(PlainColorDialogTest, WithoutTransparencyTheOpacityControlsHideButHexAlphaIsStillSent)
{
    dialog->SetTransparencyAllowed(false);
    dialog->SetColor(0xFFFFFFFF);
    ShowActive(dialog);
    for (int id : {kIdOpacityLabel, kIdOpacityTrackbar, kIdAlphaLabel, kIdAlphaEdit}) {
        EXPECT_FALSE(Shown(id)) << id;
    }
    EXPECT_TRUE(Shown(kIdRedEdit));
    // With eight digits the first pair is the alpha, here 0x40.
    PasteInto(dialog, kIdHexEdit, QStringLiteral("#40FF0000"));
    EXPECT_EQ(sent, std::vector<ARGB>({0x40FF0000}));
    // Leaving a field rewrites the hex text, now without the alpha pair, although the alpha is
    // still held.
    LeaveField(dialog, kIdRedEdit);
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#FF0000"));
    // The sample shows what is held, alpha included.
    EXPECT_NE(PixelOf(dialog->Sample(), {2, 2}), PixelOf(dialog->Sample(), {18, 2})) << "checker under alpha 0x40";

    dialog->SetTransparencyAllowed(true);
    EXPECT_TRUE(Shown(kIdAlphaEdit));
}

TEST_F(PlainColorDialogTest, TrackbarAndAlphaFieldStayInStepAndRepeatsAreNotSent)
{
    dialog->SetColor(0xFF00FF00);
    ShowActive(dialog);
    auto* trackbar = FindControl<QSlider>(dialog, kIdOpacityTrackbar);
    // 100 is 0x64, the alpha of the first colour sent. The later 255 is sent too, although it
    // restores the host's colour, because the last one sent was 0x6400FF00.
    trackbar->setValue(100);
    EXPECT_EQ(FieldText(dialog, kIdAlphaEdit), QStringLiteral("100"));
    PasteInto(dialog, kIdAlphaEdit, QStringLiteral("0100"));
    PasteInto(dialog, kIdAlphaEdit, QStringLiteral("255"));
    EXPECT_EQ(trackbar->value(), 255);
    trackbar->setValue(255);
    EXPECT_EQ(sent, std::vector<ARGB>({0x6400FF00, 0xFF00FF00}));
}

TEST_F(PlainColorDialogTest, ClosingReportsOnceAndDeletesTheDialog)
{
    ShowActive(dialog);
    dialog->close();
    EXPECT_EQ(closings, 1);
    // The closed signal comes from close itself, while the deletion waits for this call and must
    // not report a second time.
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(closings, 1);
}

}  // namespace
}  // namespace vitrelle::test
