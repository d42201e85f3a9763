// SPDX-License-Identifier: MIT
#include "preview_fixture.h"

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QScreen>
#include <QImage>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vitrelle::test {
namespace {

// Tests how the preview control derives its scroll ranges, keeps the position inside them, and
// reacts to the scroll bars, the wheel and Ctrl with the wheel. One calculation runs through the
// expected numbers: content is the image side plus 16, visible is the client side divided by the
// zoom in integers, and the maximum is content - visible + 1, held at 0 or above. Positions count
// image pixels, not screen pixels. The repaint tests use PaintCounter as an event filter and drain
// the event queue before they start counting, then again before they read the counts.
struct RangeCase {
    int imageSize;  // both sides; the content is 16 pixels more
    int zoom;
    int clientSize;
    int expectedMax;
};

class ScrollRange : public PreviewTest, public ::testing::WithParamInterface<RangeCase> {};

// The last position shows the last content pixel at the far edge: content - visible + 1.
TEST_P(ScrollRange, MaximumIsContentMinusVisiblePlusOneAndNeverNegative)
{
    const RangeCase& c = GetParam();
    SetClientSize(c.clientSize, c.clientSize);
    ctrl->SetImage(MakeSolidImage(c.imageSize, c.imageSize, 0xFF0000FF));
    ctrl->SetZoom(c.zoom);
    ctrl->RecalcScrollRange();
    EXPECT_EQ(ctrl->ScrollMaxX(), c.expectedMax);
    EXPECT_EQ(ctrl->ScrollMaxY(), c.expectedMax);
    EXPECT_EQ(ctrl->horizontalScrollBar()->maximum(), c.expectedMax);
    EXPECT_EQ(ctrl->verticalScrollBar()->maximum(), c.expectedMax);
    // The page is the visible count in image pixels, rounded down: a client of 73 at zoom 2 has a
    // page of 36.
    EXPECT_EQ(ctrl->horizontalScrollBar()->pageStep(), c.clientSize / c.zoom);
}

// With a client of 90 at zoom 3, 30 of the 116 content pixels are visible, so the maximum is 116 -
// 30 + 1 = 87. The extra 1 means that content filling the view exactly still scrolls by one; at
// zoom 1 a client one pixel larger brings the range to 0.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollRange,
                         ::testing::Values(RangeCase{20, 1, 36, 1},                           // visible == content
                                           RangeCase{20, 1, 37, 0},                           // visible > content
                                           RangeCase{20, 1, 30, 7}, RangeCase{20, 2, 72, 1},  // 72 / 2 == 36
                                           RangeCase{20, 2, 73, 1},                           // 73 / 2 truncates to 36
                                           RangeCase{20, 2, 74, 0}, RangeCase{100, 3, 90, 87}),
                         [](const auto& info) {
                             const RangeCase& c = info.param;
                             return std::string("Image") + NameNumber(c.imageSize) + "_Zoom" + NameNumber(c.zoom) +
                                    "_Client" + NameNumber(c.clientSize);
                         });

TEST_F(PreviewTest, WithoutAnImageTheMaximaAreZeroAndTheSizePaneIsEmpty)
{
    ctrl->SetImage(MakeSolidImage(300, 300, 0xFF00FF00));
    ASSERT_GT(ctrl->ScrollMaxX(), 0);
    EXPECT_EQ(paneTexts[CVLCtrl::kSizePane].back(), QStringLiteral("300×300"));
    ctrl->SetImage(nullptr);
    EXPECT_EQ(ctrl->ScrollMaxX(), 0);
    EXPECT_EQ(ctrl->ScrollMaxY(), 0);
    EXPECT_EQ(paneTexts[CVLCtrl::kSizePane].back(), QString());
}

TEST_F(PreviewTest, ANewImageKeepsTheScrollPositionUnlessItIsOutOfRange)
{
    SetClientSize(100, 100);
    ctrl->SetImage(MakeSolidImage(300, 300, 0xFF00FF00));
    ctrl->horizontalScrollBar()->setValue(150);
    ctrl->verticalScrollBar()->setValue(ctrl->ScrollMaxY());
    ctrl->SetImage(MakeSolidImage(290, 300, 0xFF00FF00));
    // For 290 pixels the horizontal maximum falls from 217 to 290 + 16 - 100 + 1 = 207, still
    // above 150, so the position stays. The next image, 200 by 100, has maxima of 117 and 17, and
    // both positions are cut down to them.
    EXPECT_EQ(ctrl->ScrollX(), 150);
    EXPECT_EQ(ctrl->ScrollY(), 217);
    ctrl->SetImage(MakeSolidImage(200, 100, 0xFF00FF00));
    EXPECT_EQ(ctrl->ScrollX(), 117);
    EXPECT_EQ(ctrl->ScrollY(), 17);
    EXPECT_EQ(ctrl->horizontalScrollBar()->value(), 117);
    EXPECT_EQ(ctrl->verticalScrollBar()->value(), 17);
}

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject {
public:
    // The filter does not own the widget. Qt drops it from the watched widget when the counter is
    // destroyed, so a local counter may die before the widgets.
    void Watch(QWidget* widget) { widget->installEventFilter(this); }
    // Looks up before reading because operator[] would insert an entry, which a const method
    // cannot do; a widget that was not painted counts as 0.
    int Paints(QObject* widget) const { return counts_.count(widget) ? counts_.at(widget) : 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++counts_[watched];
        // Returning false passes the event on; true would swallow the paint and leave the widget
        // undrawn.
        return false;
    }

private:
    std::map<QObject*, int> counts_;
};

struct SizeChangeCase {
    const char* name;
    int width;
    int height;
    bool across;  // the horizontal range changes
    bool down;    // the vertical range changes
};

class ImageSizeRepaint : public PreviewTest, public ::testing::WithParamInterface<SizeChangeCase> {};

// Typing changes the image's size with every key: a bar whose range stays is not painted again.
TEST_P(ImageSizeRepaint, OnlyABarWhoseRangeChangedIsPainted)
{
    const SizeChangeCase& c = GetParam();
    SetClientSize(100, 100);
    // Small enough that the handles are longer than their least length: a range change moves them.
    ctrl->SetImage(MakeSolidImage(150, 150, 0xFF00FF00));
    // Delivers the paints still queued for the first image, which would otherwise be counted as if
    // the second image had caused them.
    QCoreApplication::processEvents();
    PaintCounter counter;
    QScrollBar* across = ctrl->horizontalScrollBar();
    QScrollBar* down = ctrl->verticalScrollBar();
    counter.Watch(across);
    counter.Watch(down);
    counter.Watch(Client());
    ctrl->SetImage(MakeSolidImage(c.width, c.height, 0xFF0000FF));
    QCoreApplication::processEvents();
    EXPECT_EQ(across->maximum(), c.width + 16 - 100 + 1);
    EXPECT_EQ(down->maximum(), c.height + 16 - 100 + 1);
    EXPECT_EQ(counter.Paints(across) > 0, c.across);
    EXPECT_EQ(counter.Paints(down) > 0, c.down);
    EXPECT_GT(counter.Paints(Client()), 0);
}

// The starting maxima are 150 + 16 - 100 + 1 = 67. Wider raises the horizontal one to 77 and
// leaves the vertical one; Both lowers them to 57 and 47. Same changes just the colour, so the
// client must be painted and neither bar.
INSTANTIATE_TEST_SUITE_P(Cases, ImageSizeRepaint,
                         ::testing::Values(SizeChangeCase{"Wider", 160, 150, true, false},
                                           SizeChangeCase{"Taller", 150, 170, false, true},
                                           SizeChangeCase{"Same", 150, 150, false, false},
                                           SizeChangeCase{"Both", 140, 130, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, GrowingTheClientPullsThePositionBackIntoRange)
{
    SetClientSize(100, 100);
    ctrl->SetImage(MakeSolidImage(200, 200, 0xFF00FF00));
    ctrl->horizontalScrollBar()->setValue(ctrl->ScrollMaxX());
    ctrl->verticalScrollBar()->setValue(ctrl->ScrollMaxY());
    ASSERT_EQ(ctrl->ScrollX(), 117);
    SetClientSize(150, 210);
    // The content is 216 pixels a side: 216 - 150 + 1 = 67 and 216 - 210 + 1 = 7, so both
    // positions, at 117 before, are pulled to the new ends.
    EXPECT_EQ(ctrl->ScrollX(), 67);
    EXPECT_EQ(ctrl->ScrollY(), 7);
}

struct StepCase {
    QAbstractSlider::SliderAction action;
    int from;
    int expected;
};

std::string StepName(const ::testing::TestParamInfo<StepCase>& info)
{
    // Indexed by the value of QAbstractSlider::SliderAction, so the order must follow that enum:
    // SliderSingleStepAdd is 1, SliderToMaximum is 6.
    static const char* const kNames[] = {"None",    "LineAdd", "LineSub", "PageAdd",
                                         "PageSub", "ToStart", "ToEnd",   "Move"};
    return std::string(kNames[info.param.action]) + "From" + NameNumber(info.param.from);
}

struct HandleCase {
    const char* name;
    int scroll;  // horizontal position before the new image
    int width;   // of the new image; the one before is 4000 wide
    bool painted;
};

class HandleRepaint : public PreviewTest, public ::testing::WithParamInterface<HandleCase> {};

// In an image many times wider than the view a letter more or less moves the handle by less
// than a pixel: the bar, whose look did not change, is not painted again, and the window shows
// the bar as a fresh paint draws it.
TEST_P(HandleRepaint, ABarIsPaintedOnlyWhenItsLookChanged)
{
    const HandleCase& c = GetParam();
    SetClientSize(100, 100);
    ctrl->SetImage(MakeSolidImage(4000, 300, 0xFF00FF00));
    QScrollBar* across = ctrl->horizontalScrollBar();
    across->setValue(c.scroll);
    QCoreApplication::processEvents();
    PaintCounter counter;
    counter.Watch(across);
    ctrl->SetImage(MakeSolidImage(c.width, 300, 0xFF0000FF));
    QCoreApplication::processEvents();
    EXPECT_EQ(across->maximum(), std::max(0, c.width + 16 - 100 + 1));
    EXPECT_EQ(counter.Paints(across) > 0, c.painted);
    const QPoint topLeft = across->mapTo(ctrl->window(), QPoint(0, 0));
    const QImage shown =
        QGuiApplication::primaryScreen()
            ->grabWindow(ctrl->window()->winId(), topLeft.x(), topLeft.y(), across->width(), across->height())
            .toImage();
    // A platform that cannot read the window yields an empty or differently sized image. The range
    // and paint checks above have already run, so the skip gives up only the comparison of pixels.
    if (shown.size() != across->size())
        GTEST_SKIP() << "this platform cannot read the window back";
    // QImage equality also looks at the format, so both sides are brought to the same one. grab()
    // renders the bar anew, which makes it the reference for what the window shows.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
              across->grab().toImage().convertToFormat(QImage::Format_ARGB32));
}

// From the maximum of 3917, a letter more gives 3929. A bar at 1900 hardly shifts, but one
// standing at 3917 is no longer at its end, and that case expects a paint.
INSTANTIATE_TEST_SUITE_P(Cases, HandleRepaint,
                         ::testing::Values(HandleCase{"ALetterWider", 0, 4012, false},
                                           HandleCase{"ALetterNarrower", 0, 3988, false},
                                           HandleCase{"ScrolledALetterWider", 1900, 4012, false},
                                           HandleCase{"AtTheEndALetterWider", 3917, 4012, true},
                                           HandleCase{"ScrolledHalfAsWide", 1900, 2000, true},
                                           HandleCase{"NarrowerThanTheView", 0, 50, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class ScrollBarRequests : public PreviewTest, public ::testing::WithParamInterface<StepCase> {};

// Client 90 x 90 at zoom 2: the page is 45 image pixels; a 200-pixel image gives a maximum of 172.
TEST_P(ScrollBarRequests, MoveByEightByAPageOrToAnEnd)
{
    const StepCase& c = GetParam();
    SetClientSize(90, 90);
    ctrl->SetImage(MakeSolidImage(200, 200, 0xFF00FF00));
    ctrl->SetZoom(2);
    ASSERT_EQ(ctrl->ScrollMaxX(), 172);
    for (QScrollBar* bar : {ctrl->horizontalScrollBar(), ctrl->verticalScrollBar()}) {
        bar->setValue(c.from);
        // The action uses the bar's own single step of 8 and page of 45 and is clamped: 10 + 45 =
        // 55, 150 + 45 = 195 stops at 172, 5 - 8 stops at 0.
        bar->triggerAction(c.action);
    }
    EXPECT_EQ(ctrl->ScrollX(), c.expected);
    EXPECT_EQ(ctrl->ScrollY(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarRequests,
                         ::testing::Values(StepCase{QAbstractSlider::SliderSingleStepAdd, 10, 18},
                                           StepCase{QAbstractSlider::SliderSingleStepAdd, 168, 172},
                                           StepCase{QAbstractSlider::SliderSingleStepSub, 10, 2},
                                           StepCase{QAbstractSlider::SliderSingleStepSub, 5, 0},
                                           StepCase{QAbstractSlider::SliderPageStepAdd, 10, 55},
                                           StepCase{QAbstractSlider::SliderPageStepAdd, 150, 172},
                                           StepCase{QAbstractSlider::SliderPageStepSub, 50, 5},
                                           StepCase{QAbstractSlider::SliderPageStepSub, 40, 0},
                                           StepCase{QAbstractSlider::SliderToMinimum, 99, 0},
                                           StepCase{QAbstractSlider::SliderToMaximum, 3, 172}),
                         StepName);

TEST_F(PreviewTest, TheWheelScrollsTwentyFourImagePixelsPerNotchVerticallyOnly)
{
    SetClientSize(100, 100);
    ctrl->SetImage(MakeSolidImage(200, 200, 0xFF00FF00));
    ctrl->SetZoom(2);  // visible 50, maximum 167
    Wheel({50, 50}, -120);
    EXPECT_EQ(ctrl->ScrollY(), 24);
    // 120 is one notch; half a notch scrolls half the distance, 12 pixels, from 24 to 36.
    Wheel({50, 50}, -60);
    EXPECT_EQ(ctrl->ScrollY(), 36);
    Wheel({50, 50}, 240);
    EXPECT_EQ(ctrl->ScrollY(), 0);
    for (int i = 0; i < 10; ++i)
        Wheel({50, 50}, -120);
    EXPECT_EQ(ctrl->ScrollY(), 167);
    EXPECT_EQ(ctrl->verticalScrollBar()->value(), 167);
    // Over the horizontal scroll bar the wheel still scrolls vertically.
    Wheel({50, 110}, 120, false, ctrl->horizontalScrollBar());
    EXPECT_EQ(ctrl->ScrollY(), 143);
    EXPECT_EQ(ctrl->ScrollX(), 0);
    EXPECT_TRUE(wheelZoomIndexes.empty());
}

TEST_F(PreviewTest, CtrlWheelStepsTheZoomBetweenOneAndEightAndTheComboFollows)
{
    SetClientSize(100, 100);
    ctrl->SetImage(MakeSolidImage(50, 50, 0xFF00FF00));
    Wheel({10, 10}, -120, true);  // at zoom 1: nothing
    EXPECT_EQ(ctrl->Zoom(), 1);
    EXPECT_TRUE(wheelZoomIndexes.empty());
    for (int i = 0; i < 8; ++i)
        Wheel({10, 10}, 120, true);  // the eighth does nothing
    EXPECT_EQ(ctrl->Zoom(), 8);
    // The reported index is zoom - 1. Eight notches give seven entries, because at zoom 8 nothing
    // is reported.
    EXPECT_EQ(wheelZoomIndexes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // A zero delta must count as neither direction: the notch after it still goes from 8 to 7.
    Wheel({10, 10}, 0, true);
    Wheel({10, 10}, -120, true);
    EXPECT_EQ(ctrl->Zoom(), 7);
    EXPECT_EQ(wheelZoomIndexes.back(), 6);
    EXPECT_EQ(wheelZoomIndexes.size(), 8u);
}

// new scroll = p / old zoom - p / new zoom + scroll keeps the content pixel under the pointer.
TEST_F(PreviewTest, CtrlWheelKeepsTheImagePixelUnderThePointer)
{
    SetClientSize(160, 120);
    ctrl->SetImage(MakeSolidImage(400, 300, 0xFF00FF00));
    ctrl->horizontalScrollBar()->setValue(100);
    ctrl->verticalScrollBar()->setValue(60);
    const QPoint pointer(97, 45);
    const CVLHitResult before = ctrl->HitTest(pointer);
    // The zoom runs 2, 3, 4, 3, 4, 3, 2, 1. On the first step the scroll becomes 97 - 48 + 100 =
    // 149, and content column 149 + 97 / 2 = 197 equals the 100 + 97 before it. Rounding does not
    // add up, since each step keeps scroll + p / zoom unchanged.
    for (int delta : {120, 120, 120, -120, 120, -120, -120, -120}) {
        Wheel(pointer, delta, true);
        const CVLHitResult after = ctrl->HitTest(pointer);
        EXPECT_EQ(after.px, before.px) << "zoom " << ctrl->Zoom();
        EXPECT_EQ(after.py, before.py) << "zoom " << ctrl->Zoom();
        EXPECT_EQ(ctrl->horizontalScrollBar()->value(), ctrl->ScrollX());
        EXPECT_EQ(ctrl->verticalScrollBar()->value(), ctrl->ScrollY());
    }
    EXPECT_EQ(ctrl->Zoom(), 1);
}

TEST_F(PreviewTest, CtrlWheelClampsTheNewPositionIntoTheNewRange)
{
    SetClientSize(100, 100);
    ctrl->SetImage(MakeSolidImage(60, 60, 0xFF00FF00));
    ctrl->SetZoom(4);  // visible 25, maximum 52
    ctrl->horizontalScrollBar()->setValue(52);
    ctrl->verticalScrollBar()->setValue(52);
    // Pointer (0,0) makes both quotients in the position formula 0, which leaves the clamp as the
    // one thing that can change the position.
    Wheel({0, 0}, -120, true);  // zoom 3: visible 33, maximum 44; the formula alone would keep 52
    EXPECT_EQ(ctrl->Zoom(), 3);
    EXPECT_EQ(ctrl->ScrollMaxX(), 44);
    EXPECT_EQ(ctrl->ScrollX(), 44);
    EXPECT_EQ(ctrl->ScrollY(), 44);
}

}  // namespace
}  // namespace vitrelle::test
