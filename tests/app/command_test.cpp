// SPDX-License-Identifier: MIT
#include "app/app_test_fixture.h"
#include "commands.h"
#include "main_frame.h"
#include "settings_store.h"
#include "vitrelle_doc.h"
#include "vitrelle_frame_dialog.h"
#include "vitrelle_view.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTest>

#include <optional>

namespace vitrelle::test {
namespace {

// Checks which commands the main window offers and when they take effect. Each test starts a whole
// application through AppTest::Start and works on its main frame; two tables feed the
// parameterised suites, and the Frame tests each play one scenario. Whether a command ran is read
// from the view's dialogCommand signal, recorded by a QSignalSpy. ToolsMenu returns the object
// names in menu order, so a table row can be compared with the menu in one step.
QStringList ToolsMenu(const CMainFrame& frame)
{
    QStringList commands;
    for (QAction* popup : frame.menuBar()->actions()) {
        if (popup->text() == QStringLiteral("ツール(&T)")) {
            for (QAction* item : popup->menu()->actions()) {
                commands << item->objectName();
            }
        }
    }
    return commands;
}

// A nullopt `installed` leaves the value out of the store, which is a different case from a stored
// 0; both must give the full menu.
struct InstalledCase {
    const char* name;
    std::optional<int> installed;
    QStringList tools;
};

class InstalledMenu : public AppTest, public ::testing::WithParamInterface<InstalledCase> {};

TEST_P(InstalledMenu, AnInstalledProgramOffersNoSettingsRemoval)
{
    // The value has to be stored before Start. The block ends the store's life first, so the test
    // holds no store of its own while the application runs.
    if (GetParam().installed) {
        CSettingsStore store(StoreFolder());
        ASSERT_TRUE(store.WriteInt(u"Settings", u"Installed", *GetParam().installed));
    }
    CMainFrame* frame = Start().MainFrame();
    EXPECT_EQ(ToolsMenu(*frame), GetParam().tools);
    // Three entries go with a removal command and two without. In the second case the frame must
    // have no such action at all, not merely leave it out of the menu.
    EXPECT_EQ(frame->Action(kCommandRemoveSettings) != nullptr, GetParam().tools.size() == 3);
}

INSTANTIATE_TEST_SUITE_P(Table, InstalledMenu,
                         ::testing::Values(InstalledCase{"Missing", std::nullopt, {"32776", "32774", "32778"}},
                                           InstalledCase{"Zero", 0, {"32776", "32774", "32778"}},
                                           InstalledCase{"One", 1, {"32776", "32774"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// `saves` is the number of dialogCommand signals one key press must cause. With no image it is 0,
// and the text box must stay empty too: Ctrl+S on a disabled command may not type an "s".
struct SaveKeyCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool hasImage;
    int saves;
    const char* typed;  // what the text box gets; nullptr: not asked (Ctrl+Alt is AltGr on many layouts)
};

class SaveKey : public AppTest, public ::testing::WithParamInterface<SaveKeyCase> {};

TEST_P(SaveKey, CtrlSReachesTheSaveCommandOnlyWhileItIsEnabled)
{
    CMainFrame* frame = Start().MainFrame();
    CVitrelleView* view = frame->View();
    // Sets the image state directly, without text or a render, so the box starts empty and its
    // later content comes from the key alone.
    view->Dialog()->SetImageAvailable(GetParam().hasImage);
    auto* text = qobject_cast<QPlainTextEdit*>(view->Dialog()->Control(CFrameId::kText));
    ASSERT_NE(text, nullptr);
    text->setFocus();
    QSignalSpy commands(view, &CVitrelleView::dialogCommand);

    // Sent to the window and not to the text box, so that shortcuts get their chance before the
    // focused widget, as with a real key press.
    QTest::keyClick(frame->windowHandle(), Qt::Key_S, GetParam().modifiers);

    EXPECT_EQ(commands.count(), GetParam().saves);
    if (!commands.isEmpty()) {
        // The signal's first argument is the command id, which tells a save from other commands.
        EXPECT_EQ(commands.front().front().toInt(), kCommandSaveAs);
    }
    // The key goes on to the focused text box as usual.
    if (GetParam().typed != nullptr) {
        EXPECT_EQ(text->toPlainText(), QString::fromUtf8(GetParam().typed));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveKey,
    ::testing::Values(SaveKeyCase{"CtrlWithoutImage", Qt::ControlModifier, false, 0, ""},
                      SaveKeyCase{"Ctrl", Qt::ControlModifier, true, 1, ""},
                      SaveKeyCase{"CtrlShift", Qt::ControlModifier | Qt::ShiftModifier, true, 1, ""},
                      SaveKeyCase{"CtrlAlt", Qt::ControlModifier | Qt::AltModifier, true, 1, nullptr},
                      SaveKeyCase{"PlainS", Qt::NoModifier, true, 0, "s"}),
    [](const auto& info) { return std::string(info.param.name); });

class Frame : public AppTest {};

TEST_F(Frame, SaveAndCopyFollowTheImageWhileOtherCommandsStayEnabled)
{
    CMainFrame* frame = Start().MainFrame();
    CVitrelleFrameDialog* dialog = frame->View()->Dialog();
    EXPECT_FALSE(frame->Action(kCommandSaveAs)->isEnabled());
    EXPECT_FALSE(frame->Action(kCommandCopyImage)->isEnabled());
    EXPECT_FALSE(dialog->Control(CFrameId::kSaveImage)->isEnabled());
    // A greyed-out action is not enough: running the command directly must be refused as well.
    EXPECT_FALSE(frame->ExecuteCommand(kCommandCopyImage));
    EXPECT_TRUE(frame->Action(kCommandExportSettings)->isEnabled());
    EXPECT_TRUE(frame->Action(kCommandImportSettings)->isEnabled());

    dialog->SetImageAvailable(true);
    EXPECT_TRUE(frame->Action(kCommandSaveAs)->isEnabled());
    EXPECT_TRUE(frame->Action(kCommandCopyImage)->isEnabled());
    EXPECT_TRUE(dialog->Control(CFrameId::kSaveImage)->isEnabled());
    // Attached after the refused call above, so the count of 2 below covers just the two accepted
    // commands, copy first and save second.
    QSignalSpy commands(frame->View(), &CVitrelleView::dialogCommand);
    EXPECT_TRUE(frame->ExecuteCommand(kCommandCopyImage));
    EXPECT_TRUE(frame->ExecuteCommand(kCommandSaveAs));
    ASSERT_EQ(commands.count(), 2);
    EXPECT_EQ(commands.at(1).front().toInt(), kCommandSaveAs);
}

TEST_F(Frame, ACanvasTooLargeToMakeDisablesSaveAndCopy)
{
    CMainFrame* frame = Start().MainFrame();
    CVitrelleFrameDialog* dialog = frame->View()->Dialog();
    qobject_cast<QPlainTextEdit*>(dialog->Control(CFrameId::kText))->setPlainText(QStringLiteral("Big"));
    // The commands follow the image once the render of the edit is done.
    dialog->FinishRendering();
    ASSERT_TRUE(frame->Action(kCommandSaveAs)->isEnabled());
    auto* margin = qobject_cast<QLineEdit*>(dialog->Control(CFrameId::kMarginLeft));
    ASSERT_NE(margin, nullptr);
    margin->setFocus();
    // With the old margin selected, the typed digits replace it; otherwise 40000 would be added to
    // what is there.
    margin->selectAll();
    QTest::keyClicks(margin, QStringLiteral("40000"));
    dialog->FinishRendering();

    EXPECT_FALSE(dialog->Control(CFrameId::kSaveImage)->isEnabled());
    EXPECT_FALSE(frame->Action(kCommandSaveAs)->isEnabled());
    EXPECT_FALSE(frame->Action(kCommandCopyImage)->isEnabled());
    QSignalSpy commands(frame->View(), &CVitrelleView::dialogCommand);
    // Tries the shortcut and then the direct call, since each could reach the save command by its
    // own route.
    QTest::keyClick(frame->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(frame->ExecuteCommand(kCommandSaveAs));
    EXPECT_EQ(commands.count(), 0);
    EXPECT_TRUE(prompts.fileChoices.empty()) << "no save dialog opens";

    // The refusal must not stick: once the margin is 4 and the render is done, saving is possible
    // again.
    margin->selectAll();
    QTest::keyClicks(margin, QStringLiteral("4"));
    dialog->FinishRendering();
    EXPECT_TRUE(dialog->Control(CFrameId::kSaveImage)->isEnabled());
    EXPECT_TRUE(frame->Action(kCommandSaveAs)->isEnabled());
}

TEST_F(Frame, StatusPanesShowPromptsReadyAndWhatThePreviewWrites)
{
    CMainFrame* frame = Start().MainFrame();
    EXPECT_EQ(frame->PaneText(CMainFrame::kMessagePane), QStringLiteral("レディ"));
    EXPECT_TRUE(frame->PaneText(CMainFrame::kImageSizePane).isEmpty());

    // Qt sends this event when the pointer rests on a menu item. Sending it by hand tests the pane
    // without moving a pointer, and the empty tip further down stands for leaving the item.
    QStatusTipEvent prompt(frame->Action(kCommandCopyImage)->statusTip());
    QApplication::sendEvent(frame, &prompt);
    EXPECT_EQ(frame->PaneText(CMainFrame::kMessagePane), QStringLiteral("画像をコピーしてクリップボードに保存"));
    QStatusTipEvent idle{QString()};
    QApplication::sendEvent(frame, &idle);
    EXPECT_EQ(frame->PaneText(CMainFrame::kMessagePane), QStringLiteral("レディ"));

    frame->SetPaneText(CMainFrame::kImageSizePane, QStringLiteral("640×480"));
    EXPECT_EQ(frame->PaneText(CMainFrame::kImageSizePane), QStringLiteral("640×480"));
}

TEST_F(Frame, CaptionFollowsTheDocumentAndTheViewKeepsTheDialogAtFullSize)
{
    CMainFrame* frame = Start().MainFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("無題 - ヴィトレル"));
    // The document gets a full path, but the caption must show only its last part.
    app->Document()->SetPathName(QString::fromStdString((temp.Path() / "見出し.png").string()));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("見出し.png - ヴィトレル"));

    // Shrinks the window and then grows it, so a dialog that follows in one direction only would
    // fail.
    for (const QSize& size : {QSize(900, 700), QSize(400, 300), QSize(1200, 760)}) {
        frame->resize(size);
        // Compared with the view's own size and not the requested one, because the menu bar and
        // status bar take part of the frame.
        EXPECT_EQ(frame->View()->Dialog()->geometry(), QRect(QPoint(0, 0), frame->View()->size()));
    }
}

}  // namespace
}  // namespace vitrelle::test
