// SPDX-License-Identifier: MIT
#include "color_sample_ctrl.h"

#include "frame_dialog_test_fixture.h"
#include "preview_background.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace vitrelle::test {
namespace {

// Renders the colour swatch over a known preview background and reads single pixels to see whether
// the checkered board shows through. Whether alpha counts comes either from the flag given with a
// colour or, for a fill, from the style of the record it belongs to. The remaining tests check how
// the swatch is centred and save pictures of the whole dialog through a separate fixture.
class ColorSampleTest : public ::testing::Test {
protected:
    void SetUp() override { background.SetMode(3); }  // 赤: base 0xFFB7625E, cell 0xFFB25D59
    QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y); }
    // Declared before the swatch, so it is destroyed after the swatch that was given its address.
    CPreviewBackground background;
    CColorSampleCtrl swatch;
};

TEST_F(ColorSampleTest, AColourWhoseAlphaDoesNotCountIsShownOpaqueWithoutBoard)
{
    const ARGB color = 0x40FF0000;
    const bool32 notAllowed = 0;
    swatch.SetBackground(&background);
    swatch.SetColor(&color, &notAllowed);
    const QImage image = swatch.Render();
    ASSERT_EQ(image.size(), QSize(32, 32));
    // The points lie in three different quarters of the swatch, so a board showing through would
    // not give them all one colour.
    for (const QPoint p : {QPoint(0, 0), QPoint(20, 5), QPoint(31, 31)})
        EXPECT_EQ(At(image, p.x(), p.y()), 0xFFFF0000u);
}

TEST_F(ColorSampleTest, ATranslucentColourLiesOverTheBoardStartingWithTheBaseColour)
{
    const ARGB color = 0x00000000;  // fully transparent: the board shows through unchanged
    const bool32 allowed = 1;
    swatch.SetBackground(&background);
    swatch.SetColor(&color, &allowed);
    const QImage image = swatch.Render();
    EXPECT_EQ(At(image, 2, 2), 0xFFB7625Eu) << "top-left cell: base colour";
    EXPECT_EQ(At(image, 20, 2), 0xFFB25D59u) << "top-right cell: cell colour";
    EXPECT_EQ(At(image, 2, 20), 0xFFB25D59u);
    EXPECT_EQ(At(image, 20, 20), 0xFFB7625Eu);
}

TEST_F(ColorSampleTest, AFillThatMayNotBeTranslucentShowsNoBoardAndDrawsOpaque)
{
    CVLParams params;
    params.SetStyle(CVLParams::kOutline);  // the text fill may not be translucent then
    params.textFill.color = 0x8000FF00;
    swatch.SetBackground(&background);
    swatch.SetFill(&params.textFill);
    QImage image = swatch.Render();
    EXPECT_EQ(At(image, 2, 2), 0xFF00FF00u);
    EXPECT_EQ(At(image, 20, 2), 0xFF00FF00u);

    // SetFill is not called again, so the swatch has to follow the record's style at the time it
    // renders.
    params.SetStyle(CVLParams::kPlain);
    image = swatch.Render();
    EXPECT_NE(At(image, 2, 2), At(image, 20, 2)) << "translucent again: the board shows through";
}

TEST_F(ColorSampleTest, CenteringMakesA32PixelSquareAroundTheMiddle)
{
    for (const QRect place : {QRect(60, 192, 36, 30), QRect(10, 10, 10, 80), QRect(0, 0, 33, 33)}) {
        swatch.setGeometry(place);
        swatch.CenterSwatch();
        EXPECT_EQ(swatch.size(), QSize(32, 32));
        // QRect::right() would be one less than this sum. For the first place the right edge is 60
        // + 36 = 96, so x becomes 78 - 16 = 62.
        const int right = place.x() + place.width();
        const int bottom = place.y() + place.height();
        EXPECT_EQ(swatch.x(), (place.x() + right) / 2 - 16);
        EXPECT_EQ(swatch.y(), (place.y() + bottom) / 2 - 16);
    }
}

// Pictures of the dialog in every style and in vertical writing, with an image in the preview,
// for a person to look at.
TEST_F(FrameDialogTest, ScreenshotsOfEveryStyleAndOfVerticalWriting)
{
    const QString folder = QStringLiteral(VITRELLE_TEST_OUTPUT_DIR);
    // Saving a picture does not create folders, so the path has to exist first.
    QDir().mkpath(folder);
    TypeText(QStringLiteral("縁取り文字\nOutline 123"));
    Type(CFrameId::kFontSize, QStringLiteral("40"));
    for (int style = 0; style < 5; ++style) {
        Choose(CFrameId::kStyle, style);
        const QImage shot = dialog->grab().toImage();
        // Holds at a device pixel ratio of 1, since grab scales its picture by that ratio.
        EXPECT_EQ(shot.size(), dialog->size());
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/dialog-style-%1.png").arg(style)));
    }
    // The last style of the loop, 4, is still chosen in this picture.
    Choose(CFrameId::kDirection, 1);
    EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("/dialog-vertical.png")));
}

}  // namespace
}  // namespace vitrelle::test
