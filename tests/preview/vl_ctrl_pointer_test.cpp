// SPDX-License-Identifier: MIT
#include "preview_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vitrelle::test {
namespace {

// A 40 x 30 image; at zoom 1 without scrolling its edge lines are x = 8 and 48, y = 8 and 38.
class PreviewPointer : public PreviewTest {
protected:
    PreviewPointer()
    {
        SetClientSize(160, 120);
        // Opaque pixels carry their own coordinates as red and green, so a readout taken from the
        // wrong pixel shows it. Pixel (2,3) alone is translucent, to tell straight from
        // premultiplied colour.
        ctrl->SetImage(MakeImage(40, 30, [](int x, int y) {
            return x == 2 && y == 3 ? 0x80FF8000 : MakeARGB(255, std::uint8_t(x), std::uint8_t(y), 9);
        }));
    }
    // Every text written to the pane, oldest first, so tests can check the count as well as the
    // last text.
    const std::vector<QString>& Readouts() { return paneTexts[CVLCtrl::kReadoutPane]; }
    // Needs at least one text in the size pane, as back() on an empty vector is undefined.
    QString LastSize() { return paneTexts[CVLCtrl::kSizePane].back(); }
};

TEST_F(PreviewPointer, TheReadoutGivesImageCoordinatesAndTheStraightColour)
{
    Move({8 + 2, 8 + 3});
    // At alpha 128 a premultiplied red would read about 128; the expected 255 is the straight
    // value.
    EXPECT_EQ(Readouts().back(), QStringLiteral("(2,3) A=128 RGB=(255,128,0)"));
    ctrl->SetZoom(4);
    ctrl->horizontalScrollBar()->setValue(5);
    ctrl->verticalScrollBar()->setValue(1);
    // A scroll bar clamps values outside its range, which would shift the point computed below.
    ASSERT_EQ(ctrl->ScrollX(), 5);
    ASSERT_EQ(ctrl->ScrollY(), 1);
    // Client (43,109): divided by 4 this is (10,27), plus the scroll (15,28), less the border of 8
    // pixel (7,20). The odd 3 and 1 land inside the zoomed pixel rather than on its corner.
    Move({4 * (8 + 7 - 5) + 3, 4 * (8 + 20 - 1) + 1});
    EXPECT_EQ(Readouts().back(), QStringLiteral("(7,20) A=255 RGB=(7,20,9)"));
}

TEST_F(PreviewPointer, APointInTheBorderEmptiesTheReadout)
{
    Move({20, 20});
    ASSERT_FALSE(Readouts().back().isEmpty());
    // The image covers x 8 to 47 and y 8 to 37, so the first four points are the nearest ones
    // outside each side.
    for (QPoint border : {QPoint(7, 20), QPoint(20, 7), QPoint(48, 20), QPoint(20, 38), QPoint(0, 0)}) {
        // Back inside first, so that an empty text left by the previous point cannot pass for this
        // one's.
        Move({20, 20});
        Move(border);
        EXPECT_EQ(Readouts().back(), QString()) << border.x() << "," << border.y();
    }
}

TEST_F(PreviewPointer, LeavingKeepsTheReadout)
{
    Move({20, 20});
    const std::size_t written = Readouts().size();
    Leave();
    EXPECT_FALSE(ctrl->IsHovering());
    // An unchanged count shows that leaving writes nothing at all, not even the same text again.
    EXPECT_EQ(Readouts().size(), written);
    EXPECT_FALSE(Readouts().back().isEmpty());
}

struct HitCase {
    int zoom;
    QPoint client;
    int code;
    Qt::CursorShape cursor;
};

class HitCodes : public PreviewPointer, public ::testing::WithParamInterface<HitCase> {};

// Each edge line counts over its whole length; right wins over left, corners over sides.
TEST_P(HitCodes, NamedByTheNearestLinesWithTheirCursor)
{
    const HitCase& c = GetParam();
    ctrl->SetZoom(c.zoom);
    // Asked before the pointer moves: the hit test depends on the point given, not on where the
    // mouse is.
    EXPECT_EQ(ctrl->HitTest(c.client).code, c.code);
    Move(c.client);
    EXPECT_EQ(Client()->cursor().shape(), c.cursor);
}

// The reach of 3 is in client pixels at every zoom: at zoom 2 the bottom line is y = 76, and y =
// 72 misses it although it is only 2 image pixels away.
INSTANTIATE_TEST_SUITE_P(Cases, HitCodes,
                         ::testing::Values(HitCase{1, {20, 20}, kEdgeNone, Qt::ArrowCursor},
                                           HitCase{1, {5, 20}, kEdgeLeft, Qt::SizeHorCursor},   // 3 outside
                                           HitCase{1, {11, 20}, kEdgeLeft, Qt::SizeHorCursor},  // 3 inside
                                           HitCase{1, {12, 20}, kEdgeNone, Qt::ArrowCursor},    // 4 inside
                                           HitCase{1, {4, 20}, kEdgeNone, Qt::ArrowCursor},     // 4 outside
                                           HitCase{1, {6, 10}, kEdgeTopLeft, Qt::SizeFDiagCursor},
                                           HitCase{1, {30, 5}, kEdgeTop, Qt::SizeVerCursor},
                                           HitCase{1, {50, 11}, kEdgeTopRight, Qt::SizeBDiagCursor},
                                           HitCase{1, {45, 20}, kEdgeRight, Qt::SizeHorCursor},
                                           HitCase{1, {51, 35}, kEdgeBottomRight, Qt::SizeFDiagCursor},
                                           HitCase{1, {30, 41}, kEdgeBottom, Qt::SizeVerCursor},
                                           HitCase{1, {10, 40}, kEdgeBottomLeft, Qt::SizeBDiagCursor},
                                           HitCase{1, {48, 100}, kEdgeRight, Qt::SizeHorCursor},  // beside the image
                                           HitCase{1, {120, 8}, kEdgeTop, Qt::SizeVerCursor},
                                           HitCase{2, {96, 50}, kEdgeRight, Qt::SizeHorCursor},   // 2 * (40 + 8)
                                           HitCase{2, {48, 76}, kEdgeBottom, Qt::SizeVerCursor},  // 2 * (30 + 8)
                                           HitCase{2, {48, 72}, kEdgeNone, Qt::ArrowCursor}),
                         [](const auto& info) {
                             const HitCase& c = info.param;
                             return std::string("Zoom") + NameNumber(c.zoom) + "_At" + NameNumber(c.client.x()) + "x" +
                                    NameNumber(c.client.y());
                         });

TEST_F(PreviewPointer, APressBesideTheImageDragsTheEdgeWhoseLineItExtends)
{
    Move({50, 100});
    Press({50, 100});
    EXPECT_EQ(ctrl->DragCode(), kEdgeRight);
    Move({55, 100});
    Release({55, 100});
    ASSERT_FALSE(edgeDrags.empty());
    // Deltas count from the press, not from the line: 55 - 50 gives 5, though the line itself is
    // at 48.
    EXPECT_EQ(edgeDrags.back(), std::make_pair(true, CVLEdgeDeltas{0, 0, 5, 0}));
    EXPECT_EQ(ctrl->DragCode(), kEdgeNone);
}

TEST_F(PreviewPointer, APressInsideAwayFromTheEdgesOrADoubleClickStartsNoDrag)
{
    Press({25, 20});
    EXPECT_EQ(ctrl->DragCode(), kEdgeNone);
    Move({60, 20});
    Release({60, 20});
    DoubleClick({50, 50});  // the first press starts and ends a drag; the second must not start one
    EXPECT_EQ(ctrl->DragCode(), kEdgeNone);
    // The single entry is the finish of the drag begun by the double click's first press on the
    // right line (x = 48), reported although nothing moved. The press at (25,20) adds none.
    EXPECT_EQ(edgeDrags.size(), 1u);
}

TEST_F(PreviewPointer, DraggingTheLeftEdgePastTheRightLeavesOnePixel)
{
    Move({8, 20});
    Press({8, 20});
    Move({150, 20});
    // Outward is positive for each edge, so moving the left edge right is negative. The pointer
    // went 142 pixels inward, but a width of 40 can lose no more than 39.
    EXPECT_EQ(ctrl->EdgeDeltas(), (CVLEdgeDeltas{-39, 0, 0, 0}));
    EXPECT_EQ(LastSize(), QStringLiteral("1×30"));
    Move({151, 20});  // still limited: no new notification
    Release({151, 20});
    ASSERT_EQ(edgeDrags.size(), 2u);
    EXPECT_EQ(edgeDrags[0], std::make_pair(false, CVLEdgeDeltas{-39, 0, 0, 0}));
    EXPECT_EQ(edgeDrags[1], std::make_pair(true, CVLEdgeDeltas{-39, 0, 0, 0}));
}

TEST_F(PreviewPointer, CornerDragsMoveBothEdgesAndTheSizePaneFollows)
{
    Move({5, 5});
    Press({5, 5});
    ASSERT_EQ(ctrl->DragCode(), kEdgeTopLeft);
    Move({2, 9});  // 3 outward, 4 inward
    // Truncation makes the two directions differ: 3 outward is (1 + 6) / 2 = 3, while 4 inward is
    // (1 - 8) / 2 = -3. The size becomes 40 + 3 by 30 - 3.
    EXPECT_EQ(ctrl->EdgeDeltas(), (CVLEdgeDeltas{3, -3, 0, 0}));
    EXPECT_EQ(LastSize(), QStringLiteral("43×27"));
    Release({2, 9});
    EXPECT_EQ(edgeDrags.back(), std::make_pair(true, CVLEdgeDeltas{3, -3, 0, 0}));
}

struct BottomCase {
    int dy;  // client pixels at zoom 2
    int delta;
};

class BottomDragAtZoomTwo : public PreviewPointer, public ::testing::WithParamInterface<BottomCase> {};

// (z + 2 dy) / (2 z), truncated toward zero: -2 gives 0, not -1.
TEST_P(BottomDragAtZoomTwo, RoundsToImagePixels)
{
    const BottomCase& c = GetParam();
    ctrl->SetZoom(2);
    // On the bottom line, 2 * (30 + 8) = 76, and well away from the left and right lines at 16 and
    // 96, so that no corner is hit.
    const QPoint start(40, 76);
    Move(start);
    Press(start);
    ASSERT_EQ(ctrl->DragCode(), kEdgeBottom);
    Move(start + QPoint(0, c.dy));
    EXPECT_EQ(ctrl->EdgeDeltas().bottom, c.delta);
    Release(start + QPoint(0, c.dy));
    // A notification while dragging only when the delta changed, then exactly one at the end.
    std::vector<std::pair<bool, CVLEdgeDeltas>> expected;
    if (c.delta != 0)
        expected.emplace_back(false, CVLEdgeDeltas{0, 0, 0, c.delta});
    expected.emplace_back(true, CVLEdgeDeltas{0, 0, 0, c.delta});
    EXPECT_EQ(edgeDrags, expected);
}

// With dy 3, (2 + 6) / 4 = 2; with -3, (2 - 6) / 4 = -1. With -200 the formula gives -99, which is
// limited to -29 so that one of the 30 rows remains.
INSTANTIATE_TEST_SUITE_P(Cases, BottomDragAtZoomTwo,
                         ::testing::Values(BottomCase{3, 2}, BottomCase{-1, 0}, BottomCase{1, 1}, BottomCase{-2, 0},
                                           BottomCase{-3, -1}, BottomCase{-200, -29}),
                         [](const auto& info) { return std::string("Dy") + NameNumber(info.param.dy); });

TEST_F(PreviewPointer, NotificationsFollowEachChangeAndEndOnce)
{
    Move({48, 20});
    Press({48, 20});
    // The repeated 50 and 46 leave the delta as it was, so seven moves give five notifications.
    for (int x : {49, 50, 50, 51, 47, 46, 46})  // 47: (1 - 2) / 2 truncates to 0
        Move({x, 20});
    Release({44, 20});  // the release point counts: (1 - 8) / 2
    // With the button up this must not reach the drag: the list still ends with the one finished
    // entry. The release itself took the delta from -1 to -3 without an unfinished entry of its
    // own.
    Move({60, 20});
    const std::vector<std::pair<bool, CVLEdgeDeltas>> expected{{false, {0, 0, 1, 0}},  {false, {0, 0, 2, 0}},
                                                               {false, {0, 0, 3, 0}},  {false, {0, 0, 0, 0}},
                                                               {false, {0, 0, -1, 0}}, {true, {0, 0, -3, 0}}};
    EXPECT_EQ(edgeDrags, expected);
    EXPECT_EQ(LastSize(), QStringLiteral("37×30"));
}

class DragCancel : public PreviewPointer, public ::testing::WithParamInterface<int> {};

// Escape, losing the window, being disabled or hidden ends the drag as it stands, reported finished once.
TEST_P(DragCancel, EndsTheDragWithTheDeltasAsTheyStand)
{
    Move({30, 38});
    Press({30, 38});
    Move({30, 45});
    ASSERT_EQ(ctrl->EdgeDeltas().bottom, 7);
    // One way of ending the drag per parameter; the numbers match the names given where the suite
    // is instantiated.
    switch (GetParam()) {
        case 0:
            QTest::keyClick(ctrl.get(), Qt::Key_Escape);
            break;
        case 1: {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(ctrl.get(), &deactivate);
            break;
        }
        case 2:
            ctrl->setEnabled(false);
            break;
        case 3:
            ctrl->hide();
            break;
    }
    EXPECT_EQ(ctrl->DragCode(), kEdgeNone);
    // The mouse goes on as if the button were still held. Were the drag alive, this would report a
    // delta of 22 and the release a second finish.
    Move({30, 60});
    Release({30, 60});
    const std::vector<std::pair<bool, CVLEdgeDeltas>> expected{{false, {0, 0, 0, 7}}, {true, {0, 0, 0, 7}}};
    EXPECT_EQ(edgeDrags, expected);
}

// A new trigger needs its number here, a case in the switch and a name; any number not named falls
// through to "Hidden".
INSTANTIATE_TEST_SUITE_P(Triggers, DragCancel, ::testing::Values(0, 1, 2, 3), [](const auto& info) {
    return std::string(info.param == 0   ? "Escape"
                       : info.param == 1 ? "WindowDeactivated"
                       : info.param == 2 ? "Disabled"
                                         : "Hidden");
});

// Built on PreviewTest, not PreviewPointer, whose constructor would set an image. With that image,
// (8,8) would be its top left corner and the press would start a drag.
TEST_F(PreviewTest, WithoutAnImageThereIsNoReadoutAndNoDrag)
{
    ctrl->SetImage(nullptr);
    Move({8, 8});
    Press({8, 8});
    Move({20, 20});
    Release({20, 20});
    EXPECT_EQ(paneTexts[CVLCtrl::kReadoutPane], (std::vector<QString>{QString(), QString()}));
    EXPECT_TRUE(edgeDrags.empty());
    EXPECT_EQ(ctrl->HitTest({8, 8}).code, kEdgeNone);
}

}  // namespace
}  // namespace vitrelle::test
