// SPDX-License-Identifier: MIT
#include "app/app_test_fixture.h"
#include "commands.h"
#include "frame_dialog_template.h"
#include "main_frame.h"
#include "vitrelle_frame_dialog.h"
#include "vitrelle_view.h"
#include "vl_ctrl.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

namespace vitrelle::test {
namespace {

// Sends real key presses to the active main window and checks which commands, zoom steps or
// closing they cause. StartActive() must run before keys are sent, and TextBox() needs the started
// application because it looks the control up through the main frame. The table tests put the
// focus in the text box first, since that is where a shortcut could be mistaken for typing or for
// the editor's own copy.
class Shortcuts : public AppTest {
protected:
    CMainFrame* StartActive()
    {
        CMainFrame* frame = Start().MainFrame();
        frame->activateWindow();
        // Window shortcuts work only in the active window, so the tests wait for activation here.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        return frame;
    }
    QPlainTextEdit* TextBox() const
    {
        return qobject_cast<QPlainTextEdit*>(app->MainFrame()->View()->Dialog()->Control(CFrameId::kText));
    }
};

struct CopyKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool selection;  // part of the text box's text is selected
    // Without an image neither copy key may send the command or touch the clipboard.
    bool hasImage;
    int copies;             // copy-image commands
    // nullptr skips the comparison; the cases that expect an image copy use it.
    const char* clipboard;  // the clipboard's text afterwards
};

class CopyKey : public Shortcuts, public ::testing::WithParamInterface<CopyKeyCase> {};

TEST_P(CopyKey, CopiesTheImageUnlessTheKeyBelongsToSelectedText)
{
    const CopyKeyCase& c = GetParam();
    CMainFrame* frame = StartActive();
    QPlainTextEdit* text = TextBox();
    text->setPlainText(QStringLiteral("Hello world"));
    frame->View()->Dialog()->SetImageAvailable(c.hasImage);
    text->setFocus();
    QTextCursor cursor = text->textCursor();
    // Moving to 0 without KeepAnchor drops any selection; moving on to 5 with the anchor kept then
    // selects "Hello".
    cursor.setPosition(0);
    if (c.selection)
        cursor.setPosition(5, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    // A known text makes an untouched clipboard distinguishable from one that was written.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Created after the preparation, so that only signals caused by the key are counted.
    QSignalSpy commands(frame->View(), &CVitrelleView::dialogCommand);

    QTest::keyClick(frame->windowHandle(), c.key, c.modifiers);

    // Comparing lists checks number and command id at once; with copies 0 the expected list is
    // empty.
    std::vector<int> expected(c.copies, kCommandCopyImage);
    std::vector<int> seen;
    for (const QList<QVariant>& command : commands)
        seen.push_back(command.front().toInt());
    EXPECT_EQ(seen, expected);
    if (c.clipboard != nullptr) {
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.clipboard));
    }
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Hello world")) << "the key never types into the text";
}

// Ctrl+Shift+C copies the image whatever is selected, while Ctrl+C gives way to selected text and
// then leaves "Hello" on the clipboard.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyKey,
    ::testing::Values(
        CopyKeyCase{"CtrlShiftC", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false, true, 1, nullptr},
        CopyKeyCase{"CtrlShiftCOverSelectedText", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, true, true, 1,
                    nullptr},
        CopyKeyCase{"CtrlShiftCWithoutImage", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false, false, 0,
                    "before"},
        CopyKeyCase{"CtrlC", Qt::Key_C, Qt::ControlModifier, false, true, 1, nullptr},
        CopyKeyCase{"CtrlCOverSelectedTextCopiesTheText", Qt::Key_C, Qt::ControlModifier, true, true, 0, "Hello"},
        CopyKeyCase{"CtrlCWithoutImage", Qt::Key_C, Qt::ControlModifier, false, false, 0, "before"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ZoomKeyCase {
    const char* name;
    int startZoom;
    std::vector<QKeyCombination> keys;
    int zoom;
};

class ZoomKeys : public Shortcuts, public ::testing::WithParamInterface<ZoomKeyCase> {};

TEST_P(ZoomKeys, StepThePreviewAndItsListTogether)
{
    const ZoomKeyCase& c = GetParam();
    CMainFrame* frame = StartActive();
    CVitrelleFrameDialog* dialog = frame->View()->Dialog();
    TextBox()->setFocus();
    // Preview and list are set one by one so that they start in agreement. Zoom counts from 1 and
    // the list from 0, so zoom 4 is index 3.
    dialog->PreviewControl()->SetZoom(c.startZoom);
    auto* list = qobject_cast<QComboBox*>(dialog->Control(CFrameId::kZoom));
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(c.startZoom - 1);

    for (const QKeyCombination key : c.keys)
        QTest::keyClick(frame->windowHandle(), key.key(), key.keyboardModifiers());

    EXPECT_EQ(dialog->PreviewControl()->Zoom(), c.zoom);
    EXPECT_EQ(list->currentIndex(), c.zoom - 1);
    EXPECT_TRUE(TextBox()->toPlainText().isEmpty()) << "the keys never type into the text";
}

constexpr QKeyCombination kCtrlPlus = Qt::ControlModifier | Qt::Key_Plus;
constexpr QKeyCombination kCtrlEqual = Qt::ControlModifier | Qt::Key_Equal;
constexpr QKeyCombination kCtrlMinus = Qt::ControlModifier | Qt::Key_Minus;

// InAndOut runs 2, 3, 2, 1. NotAboveEight reaches 8 with its first key and must stay there for the
// other two, which shows that extra steps are dropped rather than wrapped round.
INSTANTIATE_TEST_SUITE_P(Table, ZoomKeys,
                         ::testing::Values(ZoomKeyCase{"CtrlPlus", 1, {kCtrlPlus}, 2},
                                           ZoomKeyCase{
                                               "CtrlEqualsIsCtrlPlusWithoutShift", 1, {kCtrlEqual, kCtrlEqual}, 3},
                                           ZoomKeyCase{"CtrlMinus", 4, {kCtrlMinus}, 3},
                                           ZoomKeyCase{"InAndOut", 2, {kCtrlPlus, kCtrlMinus, kCtrlMinus}, 1},
                                           ZoomKeyCase{"NotBelowOne", 1, {kCtrlMinus}, 1},
                                           ZoomKeyCase{"NotAboveEight", 7, {kCtrlPlus, kCtrlPlus, kCtrlEqual}, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shortcuts, CtrlQClosesTheWindowAsTheExitItemDoes)
{
    CMainFrame* frame = StartActive();
    // With an unsaved image the usual question comes first; cancelling it keeps the window.
    TextBox()->setPlainText(QStringLiteral("Unsaved"));
    prompts.answers = {CPrompts::CAnswer::Cancel};
    QTest::keyClick(frame->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(prompts.questions, QStringList{QStringLiteral("ファイルに保存しますか？")});
    EXPECT_TRUE(frame->isVisible());

    // The cancelled attempt must leave the window able to close later: the same key asks again,
    // and No closes it without saving.
    prompts.answers = {CPrompts::CAnswer::No};
    QTest::keyClick(frame->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(Shortcuts, TheMenuShowsTheKeysOfCopyAndExit)
{
    CMainFrame* frame = Start().MainFrame();
    // PortableText keeps the comparison independent of the user's language.
    EXPECT_EQ(frame->Action(kCommandCopyImage)->shortcut().toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+Shift+C"));
    // Exit may have several shortcuts, so Ctrl+Q only has to be among them.
    EXPECT_TRUE(frame->Action(kCommandExit)->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Q"))));
}

}  // namespace
}  // namespace vitrelle::test
