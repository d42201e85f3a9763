// SPDX-License-Identifier: MIT
#include "lightness_picker_ctrl.h"
#include "colour_model.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace vitrelle {
namespace {

// Paints the lightness strip into an image and sends it mouse and key events, then compares pixels
// and notifications with what the lightness scale predicts. Row y of the strip stands for
// lightness 240 - y, and that one rule gives the expected colours, the marker's place and the
// values picked by a drag. The fixture collects every pickerChanged value in sent, so a test can
// tell a silent setter from a user's pick. Painting goes through Grab, which also triggers the
// lazy column build that ColumnBuilds counts.
bool IsBlack(QRgb c)
{
    return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0;
}

// HlsToRgb takes the lightness second, before the saturation. Row 60 at hue 50 and saturation 180
// is therefore HlsToRgb(50, 180, 180).
QRgb StripColour(int hue, int row, int saturation)
{
    const CRgbColor c = HlsToRgb(hue, 240 - row, saturation);
    return qRgb(c.r, c.g, c.b);
}

class LightnessPickerCtrlTest : public ::testing::Test {
protected:
    LightnessPickerCtrlTest()
    {
        // A height of 241 gives every lightness from 0 to 240 a row of its own, and a width of 40
        // leaves 30 for the strip beside the marker.
        strip.resize(40, 241);
        QObject::connect(&strip, &CLightnessPickerCtrl::pickerChanged, [this](int lightness) {
            // This runs inside the signal, so the control has to store the new lightness before it
            // emits.
            EXPECT_EQ(strip.Lightness(), lightness);
            sent.push_back(lightness);
        });
    }

    QImage Grab() { return strip.grab().toImage(); }

    CLightnessPickerCtrl strip;
    std::vector<int> sent;
};

TEST_F(LightnessPickerCtrlTest, StartsAtHue0Saturation240Lightness120UnderItsControlId)
{
    EXPECT_EQ(strip.Hue(), 0);
    EXPECT_EQ(strip.Saturation(), 240);
    EXPECT_EQ(strip.Lightness(), 120);
    EXPECT_EQ(strip.objectName(), QStringLiteral("1107"));
}

TEST_F(LightnessPickerCtrlTest, RepeatsOneColumnAcrossTheStripAndLeavesTenPixelsForTheMarker)
{
    strip.SetHueSaturation(50, 180);
    ASSERT_EQ(strip.StripWidth(), 30);
    const QImage image = Grab();
    for (int row : {0, 1, 60, 120, 200, 240})
        for (int x : {0, 13, 29})
            EXPECT_EQ(image.pixel(x, row), StripColour(50, row, 180)) << x << ", " << row;
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(255, 255, 255));  // lightness 240
    EXPECT_EQ(QColor(image.pixel(0, 240)), QColor(0, 0, 0));      // lightness 0
    const QColor face = strip.palette().color(QPalette::Button);
    // The marker is one pixel high: lightness 120 blackens row 120 and leaves rows 119 and 121 in
    // the button colour.
    for (int x = 30; x < 40; ++x) {
        EXPECT_EQ(QColor(image.pixel(x, 0)), face) << x;
        EXPECT_EQ(QColor(image.pixel(x, 119)), face) << x;
        EXPECT_TRUE(IsBlack(image.pixel(x, 120))) << x;  // lightness 120
        EXPECT_EQ(QColor(image.pixel(x, 121)), face) << x;
    }
}

TEST_F(LightnessPickerCtrlTest, MarkerLineFollowsTheLightness)
{
    for (int lightness : {0, 1, 77, 239, 240}) {
        strip.SetLightness(lightness);
        const QImage image = Grab();
        int blackRows = 0;
        for (int y = 0; y < 241; ++y)
            if (IsBlack(image.pixel(35, y))) {
                ++blackRows;
                // Lightness 77, for example, must put its line on row 163.
                EXPECT_EQ(y, 240 - lightness);
            }
        EXPECT_EQ(blackRows, 1) << "lightness " << lightness;
    }
}

TEST_F(LightnessPickerCtrlTest, StaysTwoHundredFortyOnePixelsTallInATallerWindow)
{
    strip.resize(40, 300);
    const QImage image = Grab();
    const QColor background = strip.palette().color(QPalette::Window);
    EXPECT_EQ(image.pixel(0, 240), StripColour(0, 240, 240));
    EXPECT_EQ(QColor(image.pixel(0, 241)), background);
    EXPECT_EQ(QColor(image.pixel(35, 260)), background);
}

TEST_F(LightnessPickerCtrlTest, DrawsNothingWithoutRoomForTheStrip)
{
    // The marker takes ten pixels, so a width of 10 leaves none for the strip and the paint must
    // not build a column.
    strip.resize(10, 241);
    Grab();
    EXPECT_EQ(strip.ColumnBuilds(), 0);
}

TEST_F(LightnessPickerCtrlTest, RebuildsTheColumnOnlyForANewHueOrSaturation)
{
    Grab();
    EXPECT_EQ(strip.ColumnBuilds(), 1);
    // Neither the marker's place nor the strip's width enters the column's colours, so these
    // changes keep the built one.
    strip.SetLightness(30);
    strip.resize(80, 241);
    strip.SetHueSaturation(0, 240);  // unchanged
    Grab();
    EXPECT_EQ(strip.ColumnBuilds(), 1);
    strip.SetHue(10);
    Grab();
    EXPECT_EQ(strip.ColumnBuilds(), 2);
    strip.SetSaturation(15);
    Grab();
    EXPECT_EQ(strip.ColumnBuilds(), 3);
    // Changes between two paintings cost one build, made for the last values.
    strip.SetHue(200);
    strip.SetSaturation(100);
    const QImage image = Grab();
    EXPECT_EQ(strip.ColumnBuilds(), 4);
    EXPECT_EQ(image.pixel(5, 90), StripColour(200, 90, 100));
}

TEST_F(LightnessPickerCtrlTest, SettersDoNotNotify)
{
    strip.SetHueSaturation(3, 4);
    strip.SetLightness(5);
    EXPECT_TRUE(sent.empty());
}

TEST_F(LightnessPickerCtrlTest, DragPicksTheClampedLightnessOncePerChange)
{
    // The press gives 240 - 100 = 140. Heights -30 and -1 give 270 and 241, both clamped to 240,
    // and height 400 gives -160, clamped to 0, which the release at 240 repeats.
    QTest::mousePress(&strip, Qt::LeftButton, {}, {5, 100});
    QTest::mouseMove(&strip, {500, 100});  // only the height counts
    QTest::mouseMove(&strip, {5, -30});
    QTest::mouseMove(&strip, {5, -1});  // still clamped to 240
    QTest::mouseMove(&strip, {5, 400});
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, {5, 240});
    const std::vector<int> expected{140, 240, 0};
    EXPECT_EQ(sent, expected);
    EXPECT_FALSE(strip.IsTracking());
}

TEST_F(LightnessPickerCtrlTest, ClickingTheSamePointTwiceNotifiesOnce)
{
    QTest::mouseClick(&strip, Qt::LeftButton, {}, {20, 30});
    QTest::mouseClick(&strip, Qt::LeftButton, {}, {20, 30});
    QTest::mouseDClick(&strip, Qt::LeftButton, {}, {20, 30});
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, {20, 30});
    const std::vector<int> expected{210};
    EXPECT_EQ(sent, expected);
}

TEST_F(LightnessPickerCtrlTest, EscapeEndsTheDrag)
{
    // The press has already sent 140. A move to height 50 would add 190 if the drag were still
    // running.
    QTest::mousePress(&strip, Qt::LeftButton, {}, {5, 100});
    QTest::keyClick(&strip, Qt::Key_Escape);
    QTest::mouseMove(&strip, {5, 50});
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, {5, 50});
    const std::vector<int> expected{140};
    EXPECT_EQ(sent, expected);
}

}  // namespace
}  // namespace vitrelle
