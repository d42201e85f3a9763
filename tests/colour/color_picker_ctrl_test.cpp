// SPDX-License-Identifier: MIT
#include "color_picker_ctrl.h"
#include "colour_model.h"

#include <QColor>
#include <QEvent>
#include <QFocusEvent>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace vitrelle {
namespace {

// Exercises the hue and saturation area on its own, without a dialog. The fixture sizes the
// control so that one pixel stands for one value, records its change signal, and grabs its image
// for comparison with the HLS conversion. The tests cover the picture and its marker, the silent
// setters, clamped presses, and drags that end normally or are taken away. The marker can be told
// by its black pixels, because the area is drawn at lightness 120 and holds no black of its own.
bool IsBlack(QRgb c)
{
    return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0;
}

// The area's own colour at (x, y), as the hue/saturation table defines it.
QRgb AreaColour(int x, int y)
{
    // Saturation runs upwards, so y is subtracted from 240: the pixel (40, 60) is hue 40,
    // saturation 180.
    const CRgbColor c = HlsToRgb(x, 120, 240 - y);
    return qRgb(c.r, c.g, c.b);
}

class ColorPickerCtrlTest : public ::testing::Test {
protected:
    ColorPickerCtrlTest()
    {
        // Gives 240 columns for hues 0 to 239 and 241 rows for saturations 0 to 240, so mouse
        // positions translate to values without scaling.
        area.resize(CColorPickerCtrl::kAreaWidth, CColorPickerCtrl::kAreaHeight);
        QObject::connect(&area, &CColorPickerCtrl::pickerChanged, [this](int hue, int saturation) {
            // The control must already hold what it reports.
            EXPECT_EQ(area.Hue(), hue);
            EXPECT_EQ(area.Saturation(), saturation);
            sent.emplace_back(hue, saturation);
        });
    }

    // Renders the widget into a pixmap, which works without showing it.
    QImage Grab() { return area.grab().toImage(); }

    CColorPickerCtrl area;
    std::vector<std::pair<int, int>> sent;
};

TEST_F(ColorPickerCtrlTest, StartsAtHueAndSaturation100UnderItsControlId)
{
    EXPECT_EQ(area.Hue(), 100);
    EXPECT_EQ(area.Saturation(), 100);
    EXPECT_EQ(area.objectName(), QStringLiteral("1105"));
}

TEST_F(ColorPickerCtrlTest, ShowsEveryHueAcrossAndSaturationDownAtLightness120)
{
    area.SetHueSaturation(200, 20);  // marker near the bottom right, away from the probes
    const QImage image = Grab();
    for (const auto& [x, y] : {std::pair{0, 0}, {239, 0}, {0, 240}, {40, 120}, {80, 30}, {160, 100}, {120, 200}})
        EXPECT_EQ(image.pixel(x, y), AreaColour(x, y)) << x << ", " << y;
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(255, 0, 0));        // hue 0, saturation 240
    // Without saturation the hue in x has no effect, and lightness 120 of 240 gives 127.5, held as
    // 127.
    EXPECT_EQ(QColor(image.pixel(5, 240)), QColor(127, 127, 127));  // saturation 0
}

TEST(ColorPickerAreaImageTest, IsBuiltOnceAndSharedByEveryArea)
{
    CColorPickerCtrl first;
    // constBits does not detach the image, so equal pointers mean that the second control reused
    // the same pixels.
    const uchar* pixels = CColorPickerCtrl::AreaImage().constBits();
    CColorPickerCtrl second;
    EXPECT_EQ(CColorPickerCtrl::AreaImage().constBits(), pixels);
    EXPECT_EQ(CColorPickerCtrl::AreaImage().size(), QSize(240, 241));
}

// Marker positions: in the middle, and at the corners where arms fall outside the area.
class ColorPickerMarkerTest : public ColorPickerCtrlTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// Compares the pixels along both axes through the marker point with the expected arms. Each arm is
// six pixels long, at offsets -9 to -4 and 3 to 8, leaving -3 to 2 clear around the point.
TEST_P(ColorPickerMarkerTest, DrawsFourBlackArmsAroundAClearCentre)
{
    const auto [hue, saturation] = GetParam();
    area.SetHueSaturation(hue, saturation);
    const QImage image = Grab();
    const int x = hue;
    const int y = 240 - saturation;
    // The limits differ because the area is 240 wide but 241 high.
    const auto inside = [&](int px, int py) { return px >= 0 && px < 240 && py >= 0 && py <= 240; };
    const auto expectBlack = [&](int px, int py, bool black) {
        // Near an edge part of the cross falls outside the image, where pixel() must not be
        // called. At hue 5 only offsets -5 and -4 of the left arm remain, in columns 1 and 0
        // counted from the arm's inner end.
        if (!inside(px, py))
            return;
        if (black)
            EXPECT_TRUE(IsBlack(image.pixel(px, py))) << "(" << px << ", " << py << ") should be an arm";
        else
            EXPECT_EQ(image.pixel(px, py), AreaColour(px, py)) << "(" << px << ", " << py << ") should be clear";
    };
    // Goes three pixels past each arm's outer end, so an arm drawn too long is noticed.
    for (int d = -12; d <= 11; ++d) {
        const bool arm = (d >= -9 && d <= -4) || (d >= 3 && d <= 8);
        expectBlack(x + d, y, arm);
        expectBlack(x, y + d, arm);
    }
    // Off the cross, nothing is drawn.
    expectBlack(x - 5, y - 5, false);
    // One row below the right arm, which shows that the arm is not thicker on that side.
    expectBlack(x + 4, y + 1, false);
}

INSTANTIATE_TEST_SUITE_P(Positions, ColorPickerMarkerTest,
                         ::testing::Values(std::pair{100, 100}, std::pair{0, 240}, std::pair{239, 0}, std::pair{5, 3}));

TEST_F(ColorPickerCtrlTest, SettersRedrawWithoutNotifying)
{
    area.SetHue(30);
    area.SetSaturation(200);
    area.SetHueSaturation(31, 201);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(area.Hue(), 31);
    EXPECT_EQ(area.Saturation(), 201);
    // The leftmost arm pixel for hue 31 is at x = 22, so black there shows that the marker
    // followed the last setter.
    EXPECT_TRUE(IsBlack(Grab().pixel(31 - 9, 240 - 201)));
}

// Where a press lands, and the value it picks: outside the area it clamps to the nearest edge.
struct CPressCase {
    QPoint point;
    std::pair<int, int> picked;
};

void PrintTo(const CPressCase& c, std::ostream* os)
{
    *os << "(" << c.point.x() << ", " << c.point.y() << ")";
}

class ColorPickerPressTest : public ColorPickerCtrlTest, public ::testing::WithParamInterface<CPressCase> {};

// The press picks and the release at the same point adds nothing. Each coordinate is clamped
// separately: (300, 100) gives hue 239 but still saturation 140, and (-4, 250) ends at 0 and 0.
TEST_P(ColorPickerPressTest, PicksTheClampedPointOnce)
{
    QTest::mouseClick(&area, Qt::LeftButton, {}, GetParam().point);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], GetParam().picked);
    EXPECT_FALSE(area.IsTracking());
}

INSTANTIATE_TEST_SUITE_P(Points, ColorPickerPressTest,
                         ::testing::Values(CPressCase{{40, 60}, {40, 180}}, CPressCase{{50, -7}, {50, 240}},
                                           CPressCase{{239, 240}, {239, 0}}, CPressCase{{300, 100}, {239, 140}},
                                           CPressCase{{-4, 250}, {0, 0}}));

// (400, 500) and (500, 400) both clamp to pixel (239, 240), that is hue 239 and saturation 0.
// Duplicates are judged after clamping, so the second of them sends nothing.
TEST_F(ColorPickerCtrlTest, DragNotifiesOncePerChangedPointAndClampsOutside)
{
    QTest::mousePress(&area, Qt::LeftButton, {}, {10, 10});
    EXPECT_TRUE(area.IsTracking());
    QTest::mouseMove(&area, {20, 10});
    QTest::mouseMove(&area, {20, 10});  // the same point again
    QTest::mouseMove(&area, {400, 500});
    QTest::mouseMove(&area, {500, 400});  // still the bottom-right corner after clamping
    QTest::mouseRelease(&area, Qt::LeftButton, {}, {500, 400});
    const std::vector<std::pair<int, int>> expected{{10, 230}, {20, 230}, {239, 0}};
    EXPECT_EQ(sent, expected);
    EXPECT_FALSE(area.IsTracking());
}

// The point is hue 70, saturation 150, away from the starting 100 and 100, so the first press
// notifies and every later one finds the value unchanged.
TEST_F(ColorPickerCtrlTest, ClickingTheSamePointTwiceNotifiesOnce)
{
    const QPoint point(70, 90);
    QTest::mouseClick(&area, Qt::LeftButton, {}, point);
    QTest::mouseClick(&area, Qt::LeftButton, {}, point);
    // A double click: press, release, then the double-click press and its release.
    QTest::mouseClick(&area, Qt::LeftButton, {}, point);
    QTest::mouseDClick(&area, Qt::LeftButton, {}, point);
    QTest::mouseRelease(&area, Qt::LeftButton, {}, point);
    EXPECT_EQ(sent.size(), 1u);
}

// Pixel (100, 140) is exactly the starting value of 100 and 100, so even the very first press has
// nothing to report.
TEST_F(ColorPickerCtrlTest, ClickingTheCurrentValueNotifiesNothing)
{
    QTest::mouseClick(&area, Qt::LeftButton, {}, {100, 140});
    EXPECT_TRUE(sent.empty());
}

TEST_F(ColorPickerCtrlTest, OtherButtonsDoNotPick)
{
    QTest::mouseClick(&area, Qt::RightButton, {}, {10, 10});
    QTest::mouseClick(&area, Qt::MiddleButton, {}, {10, 10});
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(area.IsTracking());
}

// Each way a drag can be taken away: the moves after it pick nothing, and the release neither.
enum class CCancel { Escape, FocusLoss, Disable, Hide };

void PrintTo(CCancel c, std::ostream* os)
{
    // Indexed by the enumerator's value, so the names must stay in the order of the enum.
    static const char* const names[] = {"Escape", "FocusLoss", "Disable", "Hide"};
    *os << names[static_cast<int>(c)];
}

class ColorPickerCancelTest : public ColorPickerCtrlTest, public ::testing::WithParamInterface<CCancel> {};

// Cancelling stops the tracking but does not undo the pick: hue stays at 10 instead of going back
// to 100, and the later move and release add nothing to the one recorded change.
TEST_P(ColorPickerCancelTest, EndsTheDragAndKeepsThePickedValue)
{
    // The widget has to be visible, since hiding one that was never shown sends no hide event.
    area.show();
    QTest::mousePress(&area, Qt::LeftButton, {}, {10, 10});
    ASSERT_TRUE(area.IsTracking());
    switch (GetParam()) {
        case CCancel::Escape:
            QTest::keyClick(&area, Qt::Key_Escape);
            break;
        case CCancel::FocusLoss: {
            // Sent directly so that the case does not depend on the window system moving the
            // focus.
            QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(&area, &focusOut);
            break;
        }
        case CCancel::Disable:
            area.setEnabled(false);
            area.setEnabled(true);  // so that the moves below reach the control
            break;
        case CCancel::Hide:
            area.hide();
            break;
    }
    EXPECT_FALSE(area.IsTracking());
    QTest::mouseMove(&area, {30, 30});
    QTest::mouseRelease(&area, Qt::LeftButton, {}, {40, 40});
    const std::vector<std::pair<int, int>> expected{{10, 230}};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(area.Hue(), 10);
}

INSTANTIATE_TEST_SUITE_P(Ways, ColorPickerCancelTest,
                         ::testing::Values(CCancel::Escape, CCancel::FocusLoss, CCancel::Disable, CCancel::Hide));

}  // namespace
}  // namespace vitrelle
