// SPDX-License-Identifier: MIT
#include "colour/colour_dialog_support.h"

#include "color_dialog_placement.h"
#include "settings_store.h"
#include "support/temp_folder.h"
#include "x_select_color_dialog.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

#include <memory>
#include <ostream>

namespace vitrelle::test {
namespace {

// The title is also part of the names under which the place is stored, so the dialogs and Stored()
// must use the same one.
const QString kTitle = QStringLiteral("輪郭の色");

class ColourDialogPlacement : public ::testing::Test {
protected:
    ColourDialogPlacement()
    {
        // The menu gives the menu bar a height, which the first opening has to stay clear of.
        mainWindow.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
        mainWindow.setGeometry(120, 90, 500, 400);
        mainWindow.show();
    }

    // A new dialog placed as the host opens one; the store is opened anew each time, as at a start.
    QPointer<CXSelectColorDialog> OpenDialog()
    {
        // The dialog gets a bare pointer to this store, so the store is a fixture member and
        // outlives this call.
        store = std::make_unique<CSettingsStore>(folder.Path());
        QPointer<CXSelectColorDialog> dialog = new CXSelectColorDialog(kTitle, &mainWindow);
        dialog->OpenAndPlace(store.get(), &mainWindow);
        dialog->show();
        return dialog;
    }

    // The QPointer turns null once the dialog is destroyed, so this also checks that closing is
    // enough to delete it.
    void Close(QPointer<CXSelectColorDialog>& dialog)
    {
        dialog->close();
        RunDeferredDeletes();
        ASSERT_TRUE(dialog.isNull());
    }

    int Stored(const char16_t* suffix) const
    {
        // Reads through a separate store on the same folder, not through the one the dialog was
        // given. The default -999 stands for a missing value, as no test stores that number.
        return CSettingsStore(folder.Path())
            .GetInt(u"XColorDialog", CColorDialogPlacement::ValueName(kTitle, suffix), -999);
    }

    // Members are destroyed in reverse order: the main window with any dialog still open, then the
    // store, then the folder. Reordering them could leave a dialog with a dead store.
    CTempFolder folder{"vitrelle-colour-placement"};
    std::unique_ptr<CSettingsStore> store;
    QMainWindow mainWindow;
};

TEST_F(ColourDialogPlacement, FirstOpeningGoesToTheTopRightOfTheClientAreaBelowTheMenu)
{
    QPointer<CXSelectColorDialog> dialog = OpenDialog();
    const QRect client = mainWindow.geometry();
    // QRect::right() is the last column inside, left + width - 1, on both sides. A client area at
    // 120 with width 500 gives 619.
    EXPECT_EQ(dialog->frameGeometry().right(), client.right());
    EXPECT_EQ(dialog->frameGeometry().top(), client.top() + mainWindow.menuBar()->height());
    Close(dialog);
}

TEST_F(ColourDialogPlacement, TheNextOpeningComesBackAtTheSamePlaceRelativeToTheMainWindow)
{
    QPointer<CXSelectColorDialog> dialog = OpenDialog();
    dialog->move(mainWindow.pos() + QPoint(37, 52));
    Close(dialog);
    EXPECT_EQ(Stored(u"Init"), 1);
    EXPECT_EQ(Stored(u"X"), 37);
    EXPECT_EQ(Stored(u"Y"), 52);

    // Moving the main window between openings tells a relative place from an absolute one: from
    // 200, 150 the dialog must open at 237, 202.
    mainWindow.move(200, 150);
    dialog = OpenDialog();
    EXPECT_EQ(dialog->pos(), mainWindow.pos() + QPoint(37, 52));
    Close(dialog);
}

TEST_F(ColourDialogPlacement, NothingIsSavedWhileTheMainWindowIsMinimised)
{
    QPointer<CXSelectColorDialog> dialog = OpenDialog();
    dialog->move(mainWindow.pos() + QPoint(10, 10));
    // The window must be minimised before the dialog closes, since closing is when the place would
    // be saved.
    mainWindow.showMinimized();
    Close(dialog);
    EXPECT_EQ(Stored(u"Init"), -999);
}

TEST_F(ColourDialogPlacement, APlaceFarLeftOfTheDesktopIsNotUsed)
{
    {
        CSettingsStore writer(folder.Path());
        // Init set to 1 marks a place as stored; without it X and Y would not stand for a saved
        // place. The writer's scope ends before the dialog's store is opened.
        writer.WriteInt(u"XColorDialog", CColorDialogPlacement::ValueName(kTitle, u"Init"), 1);
        writer.WriteInt(u"XColorDialog", CColorDialogPlacement::ValueName(kTitle, u"X"), -2000);
        writer.WriteInt(u"XColorDialog", CColorDialogPlacement::ValueName(kTitle, u"Y"), 10);
    }
    // OpenDialog() is not used because the position must be read before OpenAndPlace runs. The bad
    // place must leave the dialog where it was, not pull it to the nearest edge.
    QPointer<CXSelectColorDialog> dialog = new CXSelectColorDialog(kTitle, &mainWindow);
    const QPoint before = dialog->pos();
    store = std::make_unique<CSettingsStore>(folder.Path());
    dialog->OpenAndPlace(store.get(), &mainWindow);
    EXPECT_EQ(dialog->pos(), before);
    Close(dialog);
}

// Frames placed against two screens side by side; the allowance is 15 pixels.
struct ScreenCase {
    const char* name;
    QRect frame;
    QPoint expected;
};

// Lets googletest print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const ScreenCase& c)
{
    return out << c.name;
}

class KeepOnScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(KeepOnScreen, MovesAFrameOnlyAsFarAsNeeded)
{
    // The second screen starts 200 pixels lower and covers x 1920 to 3199 and y 200 to 1223.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 1024)};
    const ScreenCase& c = GetParam();
    const QRect placed = CColorDialogPlacement::KeepOnScreen(c.frame, 15, screens);
    EXPECT_EQ(placed.topLeft(), c.expected);
    EXPECT_EQ(placed.size(), c.frame.size());
}

// The allowance only decides whether a frame moves: -15 stays, but -16 goes to 0, not to -15. Off
// to the right, 4000 becomes 3200 - 300 = 2900, and below, 1500 becomes 1080 - 400 = 680. The
// other coordinate stays as it was. The names become test names, so they must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, KeepOnScreen,
    ::testing::Values(ScreenCase{"InsideStays", QRect(100, 100, 300, 400), QPoint(100, 100)},
                      ScreenCase{"SlightlyAboveStays", QRect(100, -15, 300, 400), QPoint(100, -15)},
                      ScreenCase{"FarAboveComesDown", QRect(100, -16, 300, 400), QPoint(100, 0)},
                      ScreenCase{"AboveTheSecondScreenComesDownToItsTop", QRect(2000, 150, 300, 400),
                                 QPoint(2000, 200)},
                      ScreenCase{"OffEveryScreenMovesOntoTheNearest", QRect(4000, 300, 300, 400), QPoint(2900, 300)},
                      ScreenCase{"BelowEveryScreenMovesUp", QRect(100, 1500, 300, 400), QPoint(100, 680)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle::test
