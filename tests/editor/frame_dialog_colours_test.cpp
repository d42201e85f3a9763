// SPDX-License-Identifier: MIT
#include "frame_dialog_test_fixture.h"

#include "color_dialog_templates.h"
#include "color_sample_ctrl.h"
#include "dialog_builder.h"
#include "profile_store.h"
#include "vl_color_sample_ctrl.h"
#include "vl_select_color_dialog.h"
#include "x_select_color_dialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTest>

#include <cstdlib>

namespace vitrelle::test {
namespace {

// Checks the colour windows that the frame dialog opens, one for each kind, looked up with the
// numbers defined here. A click on a button or swatch opens a window, its colour goes to the
// record and from there to the swatch and the image, and a loaded profile comes back into windows
// that are open. Style, background and writing direction also act on open windows, so these tests
// open the window first and change the setting afterwards.
constexpr std::size_t kText = 0, kOutline = 1, kShadow = 3, kCanvas = 5, kGlow = 6;

// Adds to the dialog fixture what tests with open colour windows need: closing them at the end and
// reading their hex field.
class ColourHostingTest : public FrameDialogTest {
protected:
    // GoogleTest runs this even after a failed assertion, so colour windows left open by a test
    // are closed before the fixture's dialog is destroyed.
    void TearDown() override { dialog->CloseColorDialogs(); }
    QString HexOf(std::size_t kind) const
    {
        // If the field is not found, the result is an empty string, so the caller's comparison
        // fails without a null pointer being used.
        auto* hex = FindControl<QLineEdit>(dialog->ColorDialog(kind), kIdHexEdit);
        return hex != nullptr ? hex->text() : QString();
    }
};

TEST_F(ColourHostingTest, OneDialogPerKindAndSwatchesOpenTheirButtonsDialog)
{
    Button(CFrameId::kTextColour)->click();
    CColorDialogBase* first = dialog->ColorDialog(kText);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "文字の色");
    Button(CFrameId::kTextColour)->click();
    EXPECT_EQ(dialog->ColorDialog(kText), first) << "a second click raises the same dialog";

    Choose(CFrameId::kStyle, 3);
    // The signal stands in for a mouse click on the swatch. The button is pressed afterwards and
    // must arrive at the same window.
    emit qobject_cast<CColorSampleCtrl*>(dialog->Control(CFrameId::kShadowSwatch))->clicked();
    CColorDialogBase* shadow = dialog->ColorDialog(kShadow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->windowTitle(), "影の色");
    Button(CFrameId::kShadowColour)->click();
    EXPECT_EQ(dialog->ColorDialog(kShadow), shadow);
}

TEST_F(ColourHostingTest, EveryStepOfAFillDialogRendersAndTheSwatchFollows)
{
    TypeText(QStringLiteral("影"));
    Choose(CFrameId::kStyle, 3);
    Button(CFrameId::kShadowColour)->click();
    auto* opacity = FindControl<QSlider>(dialog->ColorDialog(kShadow), kIdOpacityTrackbar);
    ASSERT_NE(opacity, nullptr);
    ASSERT_FALSE(opacity->isHidden()) << "a shadow may be translucent";
    const auto before = Image();
    // Opacity is the top byte of the 0xAARRGGBB colour, which the shift by 24 below reads back.
    opacity->setValue(0x40);
    EXPECT_EQ(Params().shadowFill.color >> 24, 0x40u);
    // The images are compared by pointer: a different object means a new render, whatever its
    // pixels look like.
    EXPECT_NE(Image(), before) << "rendered again at once";
    const QImage swatch = qobject_cast<CColorSampleCtrl*>(dialog->Control(CFrameId::kShadowSwatch))->Render();
    // The two points lie on different squares of the board. An opaque colour would cover both and
    // make them equal.
    EXPECT_NE(swatch.pixel(2, 2), swatch.pixel(20, 2)) << "the translucent shadow shows the board";
}

TEST_F(ColourHostingTest, HidingAGroupClosesItsDialogAndReopeningShowsTheCurrentColour)
{
    Choose(CFrameId::kStyle, 1);
    Button(CFrameId::kOutlineColour)->click();
    auto* outline = qobject_cast<CXSelectColorDialog*>(dialog->ColorDialog(kOutline));
    ASSERT_NE(outline, nullptr);
    // The colour is set in the window and then announced by hand. The signal is what carries it to
    // the record.
    outline->SetColor(0xFF12AB34);
    emit outline->colorChanged(0xFF12AB34);
    EXPECT_EQ(Params().outlineColor, 0xFF12AB34u);

    Choose(CFrameId::kStyle, 0);
    // Pending events are handled first, so a window whose closing finishes in the event loop is
    // gone before the lookup.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->ColorDialog(kOutline), nullptr) << "プレーン closes the outline dialog";

    Choose(CFrameId::kStyle, 1);
    Button(CFrameId::kOutlineColour)->click();
    auto* again = qobject_cast<CXSelectColorDialog*>(dialog->ColorDialog(kOutline));
    ASSERT_NE(again, nullptr);
    // The first window is gone, so the colour shown by the new one has to come from the record.
    EXPECT_EQ(again->Color(), 0xFF12AB34u);
}

// The glow colour's swatch and "..." button in the More Settings window open a colour window of
// their own, translucent colours allowed, whatever the style.
TEST_F(ColourHostingTest, TheGlowColourIsChosenInTheColourWindowAndKeptByProfiles)
{
    auto* swatch = qobject_cast<CColorSampleCtrl*>(dialog->Control(CFrameId::kGlowSwatch));
    ASSERT_NE(swatch, nullptr) << "the glow swatch is not a colour swatch";
    Button(CFrameId::kGlowColour)->click();
    auto* glow = qobject_cast<CXSelectColorDialog*>(dialog->ColorDialog(kGlow));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->Color(), CVLExtraParams().glowColor);
    glow->SetColor(0x8012AB34);
    emit glow->colorChanged(0x8012AB34);
    EXPECT_EQ(Params().extra.glowColor, 0x8012AB34u);
    // The same style change and event handling as for the outline window, but here the window must
    // survive.
    Choose(CFrameId::kStyle, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->ColorDialog(kGlow), glow) << "the style does not close the glow's window";
    EXPECT_EQ(Params().extra.glowColor, 0x8012AB34u);

    CVLParams stored;
    stored.extra.glowColor = 0xFF336699;
    ASSERT_TRUE(SaveProfile(store, stored, u"glow"));
    ASSERT_TRUE(dialog->LoadProfile(u"glow"));
    // The hex field shows red, green and blue without the opacity, so 0xFF336699 reads "#336699".
    EXPECT_EQ(HexOf(kGlow), "#336699");
    emit swatch->clicked();
    EXPECT_EQ(dialog->ColorDialog(kGlow), glow) << "the swatch raises the same window";
}

TEST_F(ColourHostingTest, LoadingAProfileShowsItsFillsInOpenDialogs)
{
    // The window is opened before the profile is loaded, since the test is about refreshing a
    // window already on display.
    Button(CFrameId::kCanvasColour)->click();
    ASSERT_NE(dialog->ColorDialog(kCanvas), nullptr);
    CVLParams stored;
    stored.canvasFill.color = 0xFF336699;
    ASSERT_TRUE(SaveProfile(store, stored, u"canvas"));
    ASSERT_TRUE(dialog->LoadProfile(u"canvas"));
    EXPECT_EQ(HexOf(kCanvas), "#336699");
}

TEST_F(ColourHostingTest, ANewPreviewBackgroundRecoloursEveryOpenBoard)
{
    Button(CFrameId::kCanvasColour)->click();  // the canvas may be translucent: its sample shows the board
    auto* canvas = qobject_cast<CVLSelectColorDialog*>(dialog->ColorDialog(kCanvas));
    ASSERT_NE(canvas, nullptr);
    Choose(CFrameId::kBackground, 2);  // 暗
    const QImage sample = canvas->Sample()->grab().toImage();
    ASSERT_FALSE(sample.isNull());
    // These points fall on neighbouring squares of the board. Matching both colours exactly shows
    // that the new board was drawn and that nothing covers it there.
    const QRgb corner = sample.pixel(2, 2);
    const QRgb beside = sample.pixel(20, 2);
    EXPECT_EQ(corner, 0xFF404040u);
    EXPECT_EQ(beside, 0xFF363636u);
}

// Which of two colours a pixel is nearer to.
bool NearerTo(QRgb pixel, QRgb colour, QRgb other)
{
    // Adds up the differences in red, green and blue and leaves opacity out. For 0xC02040 the
    // distance to pure red is 63 + 32 + 64 = 159 and to pure blue 192 + 32 + 191 = 415, so it
    // counts as nearer to red.
    const auto distance = [pixel](QRgb c) {
        return std::abs(qRed(pixel) - qRed(c)) + std::abs(qGreen(pixel) - qGreen(c)) +
               std::abs(qBlue(pixel) - qBlue(c));
    };
    return distance(colour) < distance(other);
}

TEST_F(ColourHostingTest, ANewWritingDirectionRepaintsTheSampleOfAnOpenFillDialog)
{
    constexpr QRgb kFirst = 0xFFFF0000, kSecond = 0xFF0000FF;
    // The gradient is put into the record before the window opens, so the window starts with it.
    Params().textFill.fillType = CVLBrushInfo::kGradient;
    Params().textFill.gradientColor1 = kFirst;
    Params().textFill.gradientColor2 = kSecond;
    dialog->show();
    QTest::mouseClick(Button(CFrameId::kTextColour), Qt::LeftButton);
    auto* fill = qobject_cast<CVLSelectColorDialog*>(dialog->ColorDialog(kText));
    ASSERT_NE(fill, nullptr);
    // The picture is read from the screen, so the window must have appeared there first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fill));
    // What the window shows on the screen, not a fresh rendering of the widget.
    const auto sampleOnScreen = [fill] {
        const QWidget* sample = fill->Sample();
        const QPoint at = sample->mapTo(fill, QPoint(0, 0));
        // Lets a repaint that was already requested take place. Nothing here asks for one, so a
        // sample that was not told about the change would still show its old picture.
        QCoreApplication::processEvents();
        return QGuiApplication::primaryScreen()
            ->grabWindow(fill->winId(), at.x(), at.y(), sample->width(), sample->height())
            .toImage();
    };
    const QImage horizontal = sampleOnScreen();
    ASSERT_FALSE(horizontal.isNull());
    const int w = horizontal.width(), h = horizontal.height();
    // The points lie a few pixels inside the edges, where the gradient is close to its end
    // colours. Nearness is tested because the blend need not be pure there.
    EXPECT_TRUE(NearerTo(horizontal.pixel(w / 2, 2), kFirst, kSecond)) << "horizontal writing: colour 1 on top";
    EXPECT_TRUE(NearerTo(horizontal.pixel(w / 2, h - 3), kSecond, kFirst));

    // A real key press on the list takes the same path as a user's choice, and the check below
    // makes sure it reached the record.
    QTest::keyClick(Combo(CFrameId::kDirection), Qt::Key_Down);  // 縦書き
    ASSERT_EQ(Params().direction, CVLParams::kVertical);
    const QImage vertical = sampleOnScreen();
    // Equal sizes are required because the width and height measured on the first picture are used
    // again for this one.
    ASSERT_EQ(vertical.size(), horizontal.size());
    EXPECT_TRUE(NearerTo(vertical.pixel(w - 3, h / 2), kFirst, kSecond)) << "vertical writing: colour 1 on the right";
    EXPECT_TRUE(NearerTo(vertical.pixel(2, h / 2), kSecond, kFirst));
}

}  // namespace
}  // namespace vitrelle::test
