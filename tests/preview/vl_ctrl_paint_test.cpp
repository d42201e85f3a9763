// SPDX-License-Identifier: MIT
#include "preview_fixture.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vitrelle::test {
namespace {

// Opaque and different from every background colour and from its neighbours.
ARGB Distinct(int x, int y)
{
    return MakeARGB(255, std::uint8_t(x * 37 + 11), std::uint8_t(y * 53 + 7), 0xC8);
}

struct ViewCase {
    int zoom;
    int scrollX;
    int scrollY;
};

class PreviewPainting : public PreviewTest, public ::testing::WithParamInterface<ViewCase> {};

// Every client pixel: content pixel (scroll + x / zoom, scroll + y / zoom) shows the image when it
// falls inside it (at content offset 8) and the checkerboard of 16-pixel cells otherwise.
TEST_P(PreviewPainting, EveryClientPixelShowsItsContentPixel)
{
    const ViewCase& c = GetParam();
    SetClientSize(150, 110);
    const int w = 300;
    const int h = 200;
    ctrl->SetImage(MakeImage(w, h, Distinct));
    ctrl->SetZoom(c.zoom);
    ctrl->horizontalScrollBar()->setValue(c.scrollX);
    ctrl->verticalScrollBar()->setValue(c.scrollY);
    ASSERT_EQ(ctrl->ScrollX(), c.scrollX);
    ASSERT_EQ(ctrl->ScrollY(), c.scrollY);

    const QImage shot = GrabClient();
    ASSERT_EQ(shot.size(), QSize(150, 110));
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const int cx = c.scrollX + x / c.zoom;
            const int cy = c.scrollY + y / c.zoom;
            const bool inImage = cx >= 8 && cx < 8 + w && cy >= 8 && cy < 8 + h;
            const ARGB expected = inImage ? Distinct(cx - 8, cy - 8) : CheckerAt(cx, cy);
            if (shot.pixel(x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << "client (" << x << "," << y << ") " << std::hex << shot.pixel(x, y)
                              << " != " << expected;
        }
    }
    if (wrong > 0)
        SaveOutput(shot, "view_zoom" + std::to_string(c.zoom));
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(ZoomsAndScrolls, PreviewPainting,
                         ::testing::Values(ViewCase{1, 0, 0}, ViewCase{1, 5, 21}, ViewCase{2, 0, 0}, ViewCase{2, 13, 3},
                                           ViewCase{3, 0, 0}, ViewCase{3, 7, 40}, ViewCase{4, 1, 1}, ViewCase{5, 30, 0},
                                           ViewCase{6, 0, 17}, ViewCase{7, 50, 33}, ViewCase{8, 0, 0},
                                           ViewCase{8, 99, 70}),
                         [](const auto& info) {
                             const ViewCase& c = info.param;
                             return std::string("Zoom") + NameNumber(c.zoom) + "_Scroll" + NameNumber(c.scrollX) + "x" +
                                    NameNumber(c.scrollY);
                         });

TEST_F(PreviewTest, TranslucentPixelsBlendOverBothCheckerColours)
{
    SetClientSize(80, 80);
    ctrl->SetImage(MakeSolidImage(40, 40, 0x80FF0000));
    const QImage shot = GrabClient();
    // Content (8, 8) lies in cell (0, 0), content (16, 8) in cell (1, 0).
    EXPECT_TRUE(Near(shot.pixel(8, 8), Blend(0x80FF0000, background.CellColor()), 2)) << std::hex << shot.pixel(8, 8);
    EXPECT_TRUE(Near(shot.pixel(16, 8), Blend(0x80FF0000, background.BaseColor()), 2)) << std::hex << shot.pixel(16, 8);
}

// Every pixel its own alpha and colour, so that no pixel can borrow another's: each client pixel
// is the image pixel over the board cell beneath it (within the rounding of premultiplying).
TEST_F(PreviewTest, EveryTranslucentPixelBlendsOverItsOwnCell)
{
    SetClientSize(120, 90);
    const auto color = [](int x, int y) {
        return MakeARGB(std::uint8_t((x * 7 + y * 13) % 256), std::uint8_t(x * 3 + y), std::uint8_t(255 - x),
                        std::uint8_t(y * 5));
    };
    ctrl->SetImage(MakeImage(101, 61, color));
    for (const int zoom : {1, 3}) {
        ctrl->SetZoom(zoom);
        const QImage shot = GrabClient();
        int wrong = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const int cx = x / zoom;
                const int cy = y / zoom;
                const bool inImage = cx >= 8 && cx < 8 + 101 && cy >= 8 && cy < 8 + 61;
                const ARGB expected = inImage ? Blend(color(cx - 8, cy - 8), CheckerAt(cx, cy)) : CheckerAt(cx, cy);
                if (!Near(shot.pixel(x, y), expected, 2) && wrong++ < 5)
                    ADD_FAILURE() << "zoom " << zoom << " client (" << x << "," << y << ") " << std::hex
                                  << shot.pixel(x, y) << " != " << expected;
            }
        EXPECT_EQ(wrong, 0) << "zoom " << zoom;
    }
}

// The image is blended over the board once; repaints, the hover frame and scrolling back copy it.
TEST_F(PreviewTest, RepaintsCopyTheImageBlendedOnce)
{
    SetClientSize(120, 90);
    ctrl->SetImage(MakeImage(300, 200, [](int x, int y) {
        return MakeARGB(std::uint8_t((x + y) % 256), std::uint8_t(x), std::uint8_t(y), 0x40);
    }));
    const QImage first = GrabClient();
    const std::uint64_t blended = ctrl->BlendedPixels();
    EXPECT_EQ(blended, std::uint64_t(120 - 8) * std::uint64_t(90 - 8));

    EXPECT_EQ(GrabClient(), first);
    Move({60, 40});
    GrabClient();
    ctrl->horizontalScrollBar()->setValue(30);
    GrabClient();
    const std::uint64_t scrolled = ctrl->BlendedPixels();
    EXPECT_EQ(scrolled, blended + std::uint64_t(30) * std::uint64_t(90 - 8));
    ctrl->horizontalScrollBar()->setValue(0);
    Leave();
    EXPECT_EQ(GrabClient(), first);
    EXPECT_EQ(ctrl->BlendedPixels(), scrolled);

    // A new board colour blends the shown pixels again.
    ctrl->SetBackground(2);
    GrabClient();
    EXPECT_EQ(ctrl->BlendedPixels(), scrolled + blended);
}

TEST_F(PreviewTest, ChangingTheBackgroundRepaintsWithTheNewColours)
{
    SetClientSize(40, 40);
    ctrl->SetBackground(3);
    EXPECT_EQ(background.BaseColor(), 0xFFB7625Eu);
    EXPECT_EQ(ctrl->Background(), 3);
    const QImage shot = GrabClient();
    EXPECT_EQ(shot.pixel(0, 0), 0xFFB25D59u);
    EXPECT_EQ(shot.pixel(16, 0), 0xFFB7625Eu);
}

// The outline lies one pixel outside the image: columns left - 1 and right, rows top - 1 and bottom.
struct Outline {
    int left, top, right, bottom;  // client pixels, inclusive
};

bool IsFramePixel(QRgb c)
{
    return c == 0xFF000000u || c == 0xFFFFFFFFu;
}

int CountFramePixels(const QImage& shot, const Outline& o)
{
    int count = 0;
    for (int y = o.top; y <= o.bottom; ++y)
        count += IsFramePixel(shot.pixel(o.left, y)) + IsFramePixel(shot.pixel(o.right, y));
    for (int x = o.left + 1; x < o.right; ++x)
        count += IsFramePixel(shot.pixel(x, o.top)) + IsFramePixel(shot.pixel(x, o.bottom));
    return count;
}

int OutlineLength(const Outline& o)
{
    return 2 * (o.bottom - o.top + 1) + 2 * (o.right - o.left - 1);
}

TEST_F(PreviewTest, HoveringDrawsADottedFrameOnePixelOutsideTheImageAndLeavingRemovesIt)
{
    SetClientSize(120, 100);
    ctrl->SetImage(MakeSolidImage(20, 15, 0xFF2080C0));
    ctrl->SetZoom(2);
    const Outline frame{2 * 8 - 1, 2 * 8 - 1, 2 * 28, 2 * 23};
    EXPECT_EQ(CountFramePixels(GrabClient(), frame), 0);

    Move({60, 60});
    QImage shot = GrabClient();
    EXPECT_EQ(CountFramePixels(shot, frame), OutlineLength(frame));
    // Both dots and gaps.
    int black = 0;
    for (int y = frame.top; y <= frame.bottom; ++y)
        black += shot.pixel(frame.left, y) == 0xFF000000u;
    EXPECT_GT(black, 0);
    EXPECT_LT(black, frame.bottom - frame.top + 1);
    // Just inside, the image; just outside, the board.
    EXPECT_EQ(shot.pixel(frame.left + 1, 30), 0xFF2080C0u);
    EXPECT_EQ(shot.pixel(frame.right - 1, 30), 0xFF2080C0u);
    EXPECT_EQ(shot.pixel(frame.left - 1, 30), CheckerAt(7, 15));
    EXPECT_EQ(shot.pixel(frame.right + 1, 30), CheckerAt(28, 15));

    Leave();
    EXPECT_EQ(CountFramePixels(GrabClient(), frame), 0);
}

TEST_F(PreviewTest, DuringADragTheFrameShowsTheProspectiveEdges)
{
    SetClientSize(120, 100);
    ctrl->SetImage(MakeSolidImage(20, 15, 0xFF2080C0));
    ctrl->SetZoom(2);
    Move({56, 30});
    Press({56, 30});  // the right edge line: 2 * (20 + 8)
    Move({64, 30});   // 4 image pixels outward
    ASSERT_EQ(ctrl->EdgeDeltas().right, 4);
    const QImage shot = GrabClient();
    const Outline prospective{15, 15, 2 * 32, 46};
    EXPECT_EQ(CountFramePixels(shot, prospective), OutlineLength(prospective));
    EXPECT_FALSE(IsFramePixel(shot.pixel(56, 30)));
}

// Pixels moved by scrolling plus the repainted strips must equal a full repaint at the new position.
TEST_F(PreviewTest, ScrollingMovesTheShownPixelsAndRepaintsTheRest)
{
    SetClientSize(100, 80);
    ctrl->SetImage(MakeImage(
        120, 90, [](int x, int y) { return MakeARGB(0x90, std::uint8_t(x * 2), std::uint8_t(y * 2), 0x40); }));
    ctrl->SetZoom(3);
    if (ShownClient().isNull())
        GTEST_SKIP() << "this platform cannot read the window back";
    Move({50, 40});  // with the frame shown
    ExpectShownMatchesFreshPaint("before scrolling");
    for (auto [x, y] : {std::pair{3, 0}, {0, 5}, {1, 1}, {17, 0}, {0, 21}, {0, -2}, {-4, 0}, {-9, -13}}) {
        ctrl->horizontalScrollBar()->setValue(ctrl->ScrollX() + x);
        ctrl->verticalScrollBar()->setValue(ctrl->ScrollY() + y);
        ExpectShownMatchesFreshPaint("after scrolling to " + std::to_string(ctrl->ScrollX()) + "," +
                                     std::to_string(ctrl->ScrollY()));
    }
    Wheel({50, 40}, -120);
    ExpectShownMatchesFreshPaint("after the wheel");
    Wheel({50, 40}, 120, true);
    ExpectShownMatchesFreshPaint("after zooming by the wheel");
}

// A new image repaints only where the old or the new one lies; what is shown must still be a full
// repaint's pixels when images shrink, grow and change shape, hovered, zoomed and scrolled.
TEST_F(PreviewTest, ANewImageLeavesNothingOfTheOldOne)
{
    SetClientSize(140, 110);
    if (ShownClient().isNull())
        GTEST_SKIP() << "this platform cannot read the window back";
    const auto picture = [](int w, int h, ARGB color) { return MakeSolidImage(w, h, color); };
    ctrl->SetImage(picture(100, 80, 0xFF2080C0));
    Move({30, 30});  // the frame follows the image's size
    int round = 0;
    for (const int zoom : {1, 2}) {
        ctrl->SetZoom(zoom);
        for (const auto& [w, h] : {std::pair{40, 30}, {120, 20}, {10, 90}, {200, 150}, {5, 5}}) {
            ctrl->SetImage(picture(w, h, round++ % 2 ? 0x80FF4000 : 0xFF40A040));
            ExpectShownMatchesFreshPaint("zoom " + std::to_string(zoom) + ", " + std::to_string(w) + "x" +
                                         std::to_string(h));
        }
        ctrl->horizontalScrollBar()->setValue(3);
        ctrl->SetImage(picture(180, 160, 0xFFC0C000));
        ctrl->SetImage(picture(170, 150, 0xFF00C0C0));
        ExpectShownMatchesFreshPaint("scrolled, zoom " + std::to_string(zoom));
        ctrl->SetImage(nullptr);
        ExpectShownMatchesFreshPaint("no image, zoom " + std::to_string(zoom));
        ctrl->SetImage(picture(60, 40, 0xFF000000));
    }
}

// Adds up the regions of the paint events a widget receives.
class CPaintedRegion : public QObject {
public:
    explicit CPaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A new image that differs from the shown one in a few pixels (as after a keystroke) repaints
// those alone, and the window still shows what a full repaint shows, zoomed and scrolled.
TEST_F(PreviewTest, ANewImageRepaintsOnlyWhereItDiffers)
{
    SetClientSize(140, 110);
    const auto picture = [](bool marked) {
        return MakeImage(100, 80, [marked](int x, int y) {
            if (marked && x >= 20 && x < 24 && y >= 12 && y < 16)
                return ARGB(0xFFFF0000);
            return MakeARGB(std::uint8_t(0x30 + (x * 7 + y) % 0xC0), std::uint8_t(x * 37), std::uint8_t(y * 53), 0x40);
        });
    };
    for (const auto& [zoom, scroll] : {std::pair{1, 0}, {2, 0}, {2, 5}}) {
        ctrl->SetZoom(zoom);
        ctrl->SetImage(picture(false));
        ctrl->horizontalScrollBar()->setValue(scroll);
        ctrl->verticalScrollBar()->setValue(scroll);
        const std::string when = "zoom " + std::to_string(zoom) + ", scrolled " + std::to_string(scroll);
        ExpectShownMatchesFreshPaint(when);
        QCoreApplication::processEvents();
        for (const bool marked : {true, false}) {
            {
                const CPaintedRegion region(Client());
                ctrl->SetImage(picture(marked));
                QCoreApplication::processEvents();
                const QRect block(zoom * (20 + 8 - scroll), zoom * (12 + 8 - scroll), 4 * zoom, 4 * zoom);
                EXPECT_FALSE(region.painted.isEmpty()) << when;
                EXPECT_EQ(region.painted - block, QRegion()) << when;
            }
            // A fresh paint of the whole client, as a grab makes it, comes after the region's count.
            ExpectShownMatchesFreshPaint(when);
        }
    }
}

// Every change the control makes on its own must reach the window.
TEST_F(PreviewTest, TheWindowFollowsEveryChange)
{
    SetClientSize(120, 100);
    if (ShownClient().isNull())
        GTEST_SKIP() << "this platform cannot read the window back";
    ctrl->SetImage(MakeSolidImage(20, 15, 0x802080C0));
    ExpectShownMatchesFreshPaint("new image");
    ctrl->SetZoom(2);
    ExpectShownMatchesFreshPaint("zoom");
    Move({30, 30});
    ExpectShownMatchesFreshPaint("hovering");
    Move({56, 30});
    Press({56, 30});
    Move({61, 30});
    ExpectShownMatchesFreshPaint("dragging out");
    Move({40, 30});
    ExpectShownMatchesFreshPaint("dragging in");
    Release({40, 30});
    ExpectShownMatchesFreshPaint("released");
    Leave();
    ExpectShownMatchesFreshPaint("left");
    ctrl->SetBackground(4);
    ExpectShownMatchesFreshPaint("background");
    SetClientSize(90, 70);
    ExpectShownMatchesFreshPaint("smaller");
    ctrl->SetImage(nullptr);
    ExpectShownMatchesFreshPaint("no image");
}

// A picture to look at: translucent red and green at zoom 3 over the middle background, hovered.
TEST_F(PreviewTest, ScreenshotOfTranslucentImageAtZoomThree)
{
    SetClientSize(240, 160);
    ctrl->SetImage(MakeImage(60, 40, [](int x, int y) {
        const std::uint8_t alpha = std::uint8_t(40 + y * 5);
        return x < 30 ? MakeARGB(alpha, 255, 0, 0) : MakeARGB(alpha, 0, 255, 0);
    }));
    ctrl->SetZoom(3);
    Move({100, 80});
    const QImage shot = GrabClient();
    SaveOutput(shot, "preview_zoom3_mode1");
    // Image pixel (0, 0) is the 3 x 3 block at client (24, 24); pixel (30, 39) at (114, 141).
    for (int dy = 0; dy < 3; ++dy) {
        for (int dx = 0; dx < 3; ++dx) {
            EXPECT_EQ(shot.pixel(24 + dx, 24 + dy), shot.pixel(24, 24));
            EXPECT_EQ(shot.pixel(114 + dx, 141 + dy), shot.pixel(114, 141));
        }
    }
    EXPECT_TRUE(Near(shot.pixel(24, 24), Blend(MakeARGB(40, 255, 0, 0), CheckerAt(8, 8)), 2));
    EXPECT_TRUE(Near(shot.pixel(114, 141), Blend(MakeARGB(235, 0, 255, 0), CheckerAt(38, 47)), 2));
    EXPECT_TRUE(IsFramePixel(shot.pixel(23, 60)));
}

}  // namespace
}  // namespace vitrelle::test
