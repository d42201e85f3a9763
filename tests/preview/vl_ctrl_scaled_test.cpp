// SPDX-License-Identifier: MIT
#include "preview_fixture.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>

namespace vitrelle::test {
namespace {

// Checks painting, the mouse readout, edge dragging and edge hit-testing of the preview control on
// a screen with two device pixels per logical pixel. Client sizes and mouse points are given in
// logical pixels, while zoom and the grabbed picture count device pixels, so expected values
// multiply a logical distance by 2 before dividing by the zoom. The content is the image with an
// 8-pixel border, which puts image column 0 at content column 8. Each test sets the client size,
// then the image, then the zoom, and only then scrolls or uses the pointer.
constexpr int kScale = 2;

// Opaque and different from every background colour and from its neighbours.
ARGB Distinct(int x, int y)
{
    // The casts keep the value modulo 256. Because 37 and 53 are odd, a colour first repeats 256
    // pixels further along a row or column, so a shift by a few pixels shows up as a mismatch.
    return MakeARGB(255, std::uint8_t(x * 37 + 11), std::uint8_t(y * 53 + 7), 0xC8);
}

// Every case first makes sure the screen really is scaled.
class ScaledTest : public PreviewTest {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so on an unscaled screen no case
    // goes on to compare against numbers that assume a factor of 2.
    void SetUp() override { ASSERT_EQ(ctrl->viewport()->devicePixelRatioF(), kScale); }
};

struct ScaledViewCase {
    int zoom;
    int scrollX;
    int scrollY;
};

class ScaledPainting : public ScaledTest, public ::testing::WithParamInterface<ScaledViewCase> {};

// Zoom counts device pixels per image pixel: at zoom 1 neighbouring device pixels show
// neighbouring image pixels.
TEST_P(ScaledPainting, EveryDevicePixelShowsItsContentPixel)
{
    const ScaledViewCase& c = GetParam();
    SetClientSize(90, 70);
    const int w = 300;
    const int h = 200;
    ctrl->SetImage(MakeImage(w, h, Distinct));
    ctrl->SetZoom(c.zoom);
    ctrl->horizontalScrollBar()->setValue(c.scrollX);
    ctrl->verticalScrollBar()->setValue(c.scrollY);
    // QScrollBar clamps setValue to its range; stopping here keeps a clamped case from being
    // reported as thousands of wrong pixels.
    ASSERT_EQ(ctrl->ScrollX(), c.scrollX);
    ASSERT_EQ(ctrl->ScrollY(), c.scrollY);

    const QImage shot = GrabClient();
    ASSERT_EQ(shot.size(), QSize(90, 70) * kScale);
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Integer division gives each content pixel a block of zoom by zoom device pixels: at
            // zoom 3 and scroll 7, device columns 9 to 11 show content column 10, which is image
            // column 2.
            const int cx = c.scrollX + x / c.zoom;
            const int cy = c.scrollY + y / c.zoom;
            const bool inImage = cx >= 8 && cx < 8 + w && cy >= 8 && cy < 8 + h;
            const ARGB expected = inImage ? Distinct(cx - 8, cy - 8) : CheckerAt(cx, cy);
            // The increment runs only for a mismatch, so wrong counts them in full while just the
            // first five are printed.
            if (shot.pixel(x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << "device pixel (" << x << "," << y << ") " << std::hex << shot.pixel(x, y)
                              << " != " << expected;
        }
    }
    if (wrong > 0)
        SaveOutput(shot, "scaled_zoom" + std::to_string(c.zoom));
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(ZoomsAndScrolls, ScaledPainting,
                         ::testing::Values(ScaledViewCase{1, 0, 0}, ScaledViewCase{1, 5, 21}, ScaledViewCase{2, 0, 0},
                                           ScaledViewCase{2, 13, 3}, ScaledViewCase{3, 7, 40},
                                           ScaledViewCase{8, 99, 70}),
                         [](const auto& info) {
                             const ScaledViewCase& c = info.param;
                             return std::string("Zoom") + NameNumber(c.zoom) + "_Scroll" + NameNumber(c.scrollX) + "x" +
                                    NameNumber(c.scrollY);
                         });

// The readout names the image pixel under the pointer's device pixel.
struct ScaledPointCase {
    int zoom;
    QPoint logical;
    int px;
    int py;
};

class ScaledReadout : public ScaledTest, public ::testing::WithParamInterface<ScaledPointCase> {};

TEST_P(ScaledReadout, NamesTheImagePixelUnderThePointer)
{
    const ScaledPointCase& c = GetParam();
    SetClientSize(120, 100);
    ctrl->SetImage(MakeImage(100, 80, Distinct));
    ctrl->SetZoom(c.zoom);
    // The view stays at scroll 0, so the position formula needs no scroll term. For zoom 3 and
    // (40,31): device (80,62), content (26,20), image pixel (18,12).
    Move(c.logical);
    const ARGB color = Distinct(c.px, c.py);
    ASSERT_FALSE(paneTexts[CVLCtrl::kReadoutPane].empty());
    EXPECT_EQ(paneTexts[CVLCtrl::kReadoutPane].back(), QStringLiteral("(%1,%2) A=255 RGB=(%3,%4,%5)")
                                                           .arg(c.px)
                                                           .arg(c.py)
                                                           .arg(RedOf(color))
                                                           .arg(GreenOf(color))
                                                           .arg(BlueOf(color)));
}

INSTANTIATE_TEST_SUITE_P(Points, ScaledReadout,
                         // Device pixel = 2 x logical; image pixel = device / zoom - 8.
                         ::testing::Values(ScaledPointCase{1, {4, 4}, 0, 0}, ScaledPointCase{1, {20, 15}, 32, 22},
                                           ScaledPointCase{2, {20, 15}, 12, 7}, ScaledPointCase{3, {40, 31}, 18, 12},
                                           ScaledPointCase{4, {50, 45}, 17, 14}),
                         [](const auto& info) {
                             const ScaledPointCase& c = info.param;
                             return "Zoom" + NameNumber(c.zoom) + "_At" + NameNumber(c.logical.x()) + "x" +
                                    NameNumber(c.logical.y());
                         });

// The right edge line lies at device x = zoom * (8 + width); a drag moves it by whole image
// pixels of device distance.
struct ScaledDragCase {
    int zoom;
    int logicalDx;
    // Image pixels: 2 * logicalDx / zoom, with a half going to the greater number. At zoom 4 a
    // drag of 5 is 10 / 4 = 2.5 and gives 3, a drag of -3 is -1.5 and gives -1.
    int right;
};

class ScaledEdgeDrag : public ScaledTest, public ::testing::WithParamInterface<ScaledDragCase> {};

TEST_P(ScaledEdgeDrag, MovesTheRightEdgeByDevicePixels)
{
    const ScaledDragCase& c = GetParam();
    SetClientSize(150, 100);
    const int w = 40;
    ctrl->SetImage(MakeSolidImage(w, 60, 0xFF2040C0));
    ctrl->SetZoom(c.zoom);
    // Half-way down, far from the top and bottom lines at every zoom.
    const QPoint start(c.zoom * (8 + w) / kScale, 25);
    // The height 25 is device row 50. At zoom 1 the bottom line is at device 68 and at zoom 4 the
    // top line is at 32, each 18 device pixels away and so outside the grip.
    Move(start);
    Press(start);
    ASSERT_EQ(ctrl->DragCode(), kEdgeRight);
    Move(start + QPoint(c.logicalDx, 0));
    Release(start + QPoint(c.logicalDx, 0));
    ASSERT_FALSE(edgeDrags.empty());
    EXPECT_TRUE(edgeDrags.back().first);
    EXPECT_EQ(edgeDrags.back().second.right, c.right);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ScaledEdgeDrag,
                         ::testing::Values(ScaledDragCase{1, 5, 10}, ScaledDragCase{2, 5, 5}, ScaledDragCase{4, 5, 3},
                                           ScaledDragCase{4, -3, -1}),
                         [](const auto& info) {
                             const ScaledDragCase& c = info.param;
                             return "Zoom" + NameNumber(c.zoom) + "_By" + NameNumber(c.logicalDx);
                         });

// The grip around an edge line is three device-independent pixels wide on each side.
struct ScaledGripCase {
    int logicalOffset;
    int code;
};

class ScaledGrip : public ScaledTest, public ::testing::WithParamInterface<ScaledGripCase> {};

TEST_P(ScaledGrip, IsAsWideAsOnAnUnscaledScreen)
{
    SetClientSize(150, 100);
    ctrl->SetImage(MakeSolidImage(40, 60, 0xFF2040C0));
    // The right edge line at zoom 2: device x 96, device-independent x 48.
    ctrl->SetZoom(2);
    const QPoint at(48 + GetParam().logicalOffset, 25);
    // The hit test and the press below are asked about the same spot and must agree: 45 and 51 are
    // within the grip of 48, 44 and 52 are not.
    EXPECT_EQ(ctrl->HitTest(ctrl->ClientPoint(at)).code, GetParam().code);
    Press(at);
    EXPECT_EQ(ctrl->DragCode(), GetParam().code);
    Release(at);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ScaledGrip,
                         ::testing::Values(ScaledGripCase{-3, kEdgeRight}, ScaledGripCase{3, kEdgeRight},
                                           ScaledGripCase{-4, kEdgeNone}, ScaledGripCase{4, kEdgeNone}),
                         [](const auto& info) { return "By" + NameNumber(info.param.logicalOffset); });

}  // namespace
}  // namespace vitrelle::test
