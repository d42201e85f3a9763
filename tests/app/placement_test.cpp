// SPDX-License-Identifier: MIT
#include "app/app_test_fixture.h"
#include "keep_on_screen.h"
#include "main_frame.h"
#include "settings_store.h"
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>

namespace vitrelle::test {
namespace {

// Checks that the main window's rectangle and state survive closing and restarting, and that a
// rectangle saved off the screen comes back within reach. The tests that start the application
// either close it and read the "Frame" section through a new CSettingsStore, or write that section
// before Start() so that start-up finds something to restore. Their own store objects live in
// inner blocks, so they are gone before the application starts on the same folder. The last group
// calls KeepTitleBarOnMonitor directly with invented screens and needs no application.
constexpr QRect kNormal(60, 80, 640, 480);

// The two minimised values differ in the state the window had before, because Iconic and Maximized
// are stored as separate numbers.
enum class Leave { Normal, Maximized, MinimizedFromNormal, MinimizedFromMaximized };

struct PlacementCase {
    const char* name;
    Leave leave;
    int iconic;
    int maximized;
};

class PlacementRoundTrip : public AppTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementRoundTrip, ClosingWritesThePlacementAndTheNextStartRestoresIt)
{
    const PlacementCase& c = GetParam();
    CMainFrame* frame = Start().MainFrame();
    // Cleared first so that the geometry set next becomes the normal one, which every case expects
    // in the store.
    frame->setWindowState(Qt::WindowNoState);
    frame->setGeometry(kNormal);
    // Maximising has to come before minimising: showMinimized() keeps the maximised flag, while
    // showMaximized() would clear the minimised one.
    if (c.leave == Leave::Maximized || c.leave == Leave::MinimizedFromMaximized) {
        frame->showMaximized();
    }
    if (c.leave == Leave::MinimizedFromNormal || c.leave == Leave::MinimizedFromMaximized) {
        frame->showMinimized();
    }
    CloseAndExit();

    {
        const CSettingsStore store(StoreFolder());
        EXPECT_EQ(store.GetInt(u"Frame", u"Initialized", 0), 1);
        EXPECT_EQ(store.GetInt(u"Frame", u"Left", 0), kNormal.left());
        EXPECT_EQ(store.GetInt(u"Frame", u"Top", 0), kNormal.top());
        // Right and Bottom are stored as exclusive edges: 60 + 640 = 700 and 80 + 480 = 560.
        // QRect::right() would give 699.
        EXPECT_EQ(store.GetInt(u"Frame", u"Right", 0), kNormal.x() + kNormal.width());
        EXPECT_EQ(store.GetInt(u"Frame", u"Bottom", 0), kNormal.y() + kNormal.height());
        // The default of -1 matches neither 0 nor 1, so a value that was not written fails the
        // check.
        EXPECT_EQ(store.GetInt(u"Frame", u"Iconic", -1), c.iconic);
        EXPECT_EQ(store.GetInt(u"Frame", u"Maximized", -1), c.maximized);
    }

    frame = Start().MainFrame();
    EXPECT_FALSE(frame->isMinimized()) << "the window never starts minimised";
    EXPECT_EQ(frame->isMaximized(), c.maximized == 1);
    EXPECT_EQ(frame->normalGeometry(), kNormal);
}

// The lambda makes each case's name the suffix of its test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PlacementRoundTrip,
    ::testing::Values(PlacementCase{"Normal", Leave::Normal, 0, 0}, PlacementCase{"Maximized", Leave::Maximized, 0, 1},
                      PlacementCase{"MinimizedFromNormal", Leave::MinimizedFromNormal, 1, 0},
                      PlacementCase{"MinimizedFromMaximized", Leave::MinimizedFromMaximized, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class Placement : public AppTest {};

TEST_F(Placement, FirstStartKeepsTheDefaultPlaceAndSizeAndWritesNothingUntilClosed)
{
    CMainFrame* frame = Start().MainFrame();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->size(), frame->sizeHint());
    // The 0 here is the default passed to GetInt, so starting alone must not have set the flag.
    EXPECT_EQ(app->Store()->GetInt(u"Frame", u"Initialized", 0), 0);
    CloseAndExit();
    EXPECT_EQ(CSettingsStore(StoreFolder()).GetInt(u"Frame", u"Initialized", 0), 1);
}

TEST_F(Placement, InitializedAloneOpensMaximisedWithAUsableNormalSize)
{
    {
        CSettingsStore store(StoreFolder());
        // Only the flag is stored, without edges or state, so start-up has to work from its
        // defaults for all the rest.
        ASSERT_TRUE(store.WriteInt(u"Frame", u"Initialized", 1));
    }
    CMainFrame* frame = Start().MainFrame();
    EXPECT_TRUE(frame->isMaximized());
    // The saved rectangle (-1, -1, -1, -1) has no area; restoring the window must give a real one.
    EXPECT_EQ(frame->normalGeometry().size(), frame->sizeHint());
}

struct OffScreenCase {
    const char* name;
    QRect saved;
};

class PlacementOffScreen : public AppTest, public ::testing::WithParamInterface<OffScreenCase> {};

TEST_P(PlacementOffScreen, ARestoredTitleBarIsReachable)
{
    const QRect saved = GetParam().saved;
    {
        CSettingsStore store(StoreFolder());
        CWindowPlacement placement;
        placement.left = saved.x();
        placement.top = saved.y();
        // Converts to the exclusive edges the store uses; FarRight gives right 5000 + 500 = 5500
        // and bottom 100 + 400 = 500.
        placement.right = saved.x() + saved.width();
        placement.bottom = saved.y() + saved.height();
        placement.iconic = 0;
        placement.maximized = 0;
        ASSERT_TRUE(placement.Save(store));
    }
    CMainFrame* frame = Start().MainFrame();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect restored = frame->normalGeometry();
    // The window may only be moved, not shrunk, to bring it back.
    EXPECT_EQ(restored.size(), saved.size());
    EXPECT_GE(restored.top(), screen.top());
    EXPECT_TRUE(restored.intersects(screen)) << restored.x() << "," << restored.y();
}

INSTANTIATE_TEST_SUITE_P(Table, PlacementOffScreen,
                         ::testing::Values(OffScreenCase{"AboveTheScreen", QRect(40, -300, 500, 400)},
                                           OffScreenCase{"FarRight", QRect(5000, 100, 500, 400)},
                                           OffScreenCase{"FarAboveLeft", QRect(-3000, -3000, 500, 400)}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeepCase {
    const char* name;
    QRect normal;
    QRect expected;
};

class KeepTitleBar : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepTitleBar, MovesOnlyWhatCannotBeReached)
{
    // Two screens side by side; a title bar 30 pixels high above the client area.
    const QList<QRect> screens{QRect(0, 0, 1000, 800), QRect(1000, 100, 800, 600)};
    EXPECT_EQ(KeepTitleBarOnMonitor(GetParam().normal, 30, screens), GetParam().expected);
}

// The bar covers the 30 rows above the client rectangle. With top 14 it starts at -16, so more
// than half is hidden and the window moves down to 30. On the second screen, whose top is 100, the
// result is 100 + 30 = 130. OffEveryScreen ends flush with the right edge, 1000 + 800 - 400 =
// 1400, and keeps its height on the screen.
INSTANTIATE_TEST_SUITE_P(
    Table, KeepTitleBar,
    ::testing::Values(KeepCase{"Inside", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
                      // Title bar 15 px above the top: half of it, still reachable.
                      KeepCase{"HalfTitleBarAbove", QRect(100, 15, 400, 300), QRect(100, 15, 400, 300)},
                      KeepCase{"MoreThanHalfAbove", QRect(100, 14, 400, 300), QRect(100, 30, 400, 300)},
                      KeepCase{"SecondScreenTop", QRect(1200, 50, 400, 300), QRect(1200, 130, 400, 300)},
                      KeepCase{"OffEveryScreen", QRect(3000, 200, 400, 300), QRect(1400, 200, 400, 300)},
                      KeepCase{"EmptyIsLeftAlone", QRect(-1, -1, 0, 0), QRect(-1, -1, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle::test
