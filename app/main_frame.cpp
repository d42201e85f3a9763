// SPDX-License-Identifier: MIT
#include "main_frame.h"

#include "image_output.h"
#include "vl_ctrl.h"

#include "commands.h"
#include "keep_on_screen.h"
#include "settings_store.h"
#include "vitrelle_doc.h"
#include "vitrelle_frame_dialog.h"
#include "vitrelle_view.h"
#include "window_placement.h"
#include "save_state_receiver.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>

#include <iterator>

namespace vitrelle {

namespace {

// One item or separator. Rows without a pop-up text belong to the last pop-up named above them, so
// the order of the table is the order of the menus.
struct CMenuRow {
    const char* popup;  // set on the first item of each pop-up
    const char* text;
    int command;  // 0: separator
    const char* prompt;
};

// The first row must name a pop-up, since CreateMenu has none to add to before that. Command
// numbers other than 0 must not repeat, because they are the keys of actions_.
constexpr CMenuRow kMenu128[] = {
    {QT_TRANSLATE_NOOP("CMainFrame", "ファイル(&F)"),
     QT_TRANSLATE_NOOP("CMainFrame", "名前を付けて保存(&A)...\tCtrl+S"), kCommandSaveAs,
     QT_TRANSLATE_NOOP("CMainFrame", "作業中のファイルを新しい名前で保存")},
    {nullptr, nullptr, 0, nullptr},
    {nullptr, QT_TRANSLATE_NOOP("CMainFrame", "アプリケーションの終了(&X)"), kCommandExit,
     QT_TRANSLATE_NOOP("CMainFrame", "アプリケーションを終了し、ファイルの保存を指示")},
    {QT_TRANSLATE_NOOP("CMainFrame", "編集(&E)"), QT_TRANSLATE_NOOP("CMainFrame", "画像をコピー(&C)"),
     kCommandCopyImage, QT_TRANSLATE_NOOP("CMainFrame", "画像をコピーしてクリップボードに保存")},
    {QT_TRANSLATE_NOOP("CMainFrame", "ツール(&T)"), QT_TRANSLATE_NOOP("CMainFrame", "設定のインポート(&I)"),
     kCommandImportSettings, QT_TRANSLATE_NOOP("CMainFrame", "設定をファイルからインポート")},
    {nullptr, QT_TRANSLATE_NOOP("CMainFrame", "設定のエクスポート(&E)"), kCommandExportSettings,
     QT_TRANSLATE_NOOP("CMainFrame", "設定をファイルにエクスポート")},
    {nullptr, QT_TRANSLATE_NOOP("CMainFrame", "終了時設定を削除(&X)"), kCommandRemoveSettings,
     QT_TRANSLATE_NOOP("CMainFrame", "終了時に設定をレジストリから削除")},
    {QT_TRANSLATE_NOOP("CMainFrame", "ヘルプ(&H)"), QT_TRANSLATE_NOOP("CMainFrame", "ホームページ(&H)"),
     kCommandHomePage, QT_TRANSLATE_NOOP("CMainFrame", "ヴィトレルのホームページを表示")},
    {nullptr, QT_TRANSLATE_NOOP("CMainFrame", "バージョン情報(&A)..."), kCommandAbout,
     QT_TRANSLATE_NOOP("CMainFrame", "プログラム情報、バージョン、著作権を表示")},
};

QString IdleMessage()
{
    return QCoreApplication::translate("CMainFrame", "レディ");
}

// The context has to be the one given to QT_TRANSLATE_NOOP in the table; with another one the
// lookup would miss and return the source text.
QString MenuText(const char* text)
{
    return QCoreApplication::translate("CMainFrame", text);
}

}  // namespace

// The order matters: the menu exists before CreateShortcuts looks up its actions, the status bar
// before the connections that write to its panes, and the view before UpdateCommandUI, which asks
// it what is enabled.
CMainFrame::CMainFrame(CSettingsStore& store, CVitrelleDoc& document, const CEditorContext& context, QWidget* parent)
    : QMainWindow(parent), store_(store), document_(document)
{
    setObjectName(QString::number(kMenuId));
    CImageOutput::CleanUpTempPng(QGuiApplication::clipboard());
    CreateMenu();
    CreateStatusBar();
    view_ = new CVitrelleView(context, this);
    CreateShortcuts();
    setCentralWidget(view_);
    document_.SetView(view_);
    // The caption is set by hand once, as the signal connected next brings later changes alone.
    setWindowTitle(document_.Caption());
    connect(&document_, &CVitrelleDoc::titleChanged, this, &QWidget::setWindowTitle);
    connect(view_->Dialog(), &CVitrelleFrameDialog::imageAvailabilityChanged, this, &CMainFrame::UpdateCommandUI);
    connect(view_->Dialog(), &CVitrelleFrameDialog::imageSaved, &document_,
            [this](const QString& path) { document_.SetPathName(path); });
    // An empty problem means the trouble is over, so the pane goes back to its idle text.
    connect(view_->Dialog(), &CVitrelleFrameDialog::renderProblemChanged, this,
            [this](const QString& problem) { messagePane_->setText(problem.isEmpty() ? IdleMessage() : problem); });
    if (CVLCtrl* preview = view_->Dialog()->PreviewControl())
        connect(preview, &CVLCtrl::statusTextChanged, this, &CMainFrame::SetPaneText);
    UpdateCommandUI();
    // Without a saved placement the window opens large enough for the whole dialog.
    resize(sizeHint());
}

void CMainFrame::CreateMenu()
{
    // Carries the current pop-up from one row to the next.
    QMenu* popup = nullptr;
    for (const CMenuRow& row : kMenu128) {
        if (row.popup != nullptr) {
            popup = menuBar()->addMenu(MenuText(row.popup));
        }
        // Has to come before the texts are used: a separator row has null pointers there.
        if (row.command == 0) {
            popup->addSeparator();
            continue;
        }
        // The text after the tab is shown as the key of the item; the key itself is the
        // application's (it must reach the save command from every window of the program).
        QAction* action = popup->addAction(MenuText(row.text));
        action->setObjectName(QString::number(row.command));
        action->setData(row.command);
        action->setStatusTip(MenuText(row.prompt));
        const int command = row.command;
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
        // Action, ExecuteCommand and RemoveMenuCommand find the item through this table.
        actions_.insert(command, action);
    }
    // A refresh just before a menu opens shows the right state even if nothing has signalled a
    // change since the last one.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    }
}

void CMainFrame::CreateShortcuts()
{
    // The platform's keys where it names them, with the usual key beside them.
    const auto keys = [](QKeySequence::StandardKey standard, QKeySequence usual) {
        // The platform may name no key at all; the usual one is then the whole list. The contains
        // test keeps a key from being listed twice.
        QList<QKeySequence> list = QKeySequence::keyBindings(standard);
        if (!list.contains(usual))
            list.append(usual);
        return list;
    };
    // The menu shows these beside the items. Ctrl+C alone is the copy key filter's: a text
    // selection keeps it for the text.
    if (QAction* copy = Action(kCommandCopyImage))
        copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    if (QAction* exit = Action(kCommandExit))
        exit->setShortcuts(keys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));

    // The preview's zoom has no menu; its keys belong to the window. Ctrl+= is Ctrl++ without Shift.
    struct CZoomKey {
        const char* name;
        QKeySequence::StandardKey standard;
        QKeySequence usual;
        int direction;
    };
    const CZoomKey zoomKeys[] = {
        {"zoomIn", QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal), 1},
        {"zoomOut", QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus), -1},
    };
    for (const CZoomKey& zoom : zoomKeys) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(zoom.name));
        action->setShortcuts(keys(zoom.standard, zoom.usual));
        // The action outlives zoomKeys, which is local to this method, so the lambda takes its own
        // copy of the number.
        const int direction = zoom.direction;
        // The preview is looked up at each key press, and without one the key does nothing.
        connect(action, &QAction::triggered, this, [this, direction] {
            if (CVLCtrl* preview = view_->Dialog()->PreviewControl())
                preview->StepZoom(direction);
        });
        // A shortcut works once its action belongs to a widget; these two are in no menu, so the
        // window itself takes them.
        addAction(action);
    }
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(kStatusBarId));
    messagePane_ = new QLabel(IdleMessage(), bar);
    messagePane_->setObjectName(QString::number(kMessagePane));
    // The stretch of 1 gives the message the width that the permanent pane leaves over.
    bar->addWidget(messagePane_, 1);
    imageSizePane_ = new QLabel(bar);
    imageSizePane_->setObjectName(QString::number(kImageSizePane));
    imageSizePane_->setAlignment(Qt::AlignCenter);
    // Room for a four-digit size, the frame on both sides and 8 pixels more, so the pane keeps its
    // width while ordinary sizes change. It is a minimum: longer text can still widen it.
    imageSizePane_->setMinimumWidth(imageSizePane_->fontMetrics().horizontalAdvance(QStringLiteral("9999×9999")) +
                                    2 * imageSizePane_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    bar->addPermanentWidget(imageSizePane_);
}

QAction* CMainFrame::Action(int command) const
{
    return actions_.value(command, nullptr);
}

void CMainFrame::RemoveMenuCommand(int command)
{
    // take() drops the entry first, so from here on Action gives nullptr and ExecuteCommand
    // returns false for this command.
    if (QAction* action = actions_.take(command)) {
        // Deletion waits for the event loop, so the item may be removed even from a slot that its
        // own signal called. Until then removeAction keeps it out of the menus.
        action->deleteLater();
        for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
            menu->removeAction(action);
        }
    }
}

void CMainFrame::UpdateCommandUI()
{
    // The other commands are not switched here and keep the enabled state they were created with.
    for (int command : {kCommandSaveAs, kCommandCopyImage}) {
        if (QAction* action = Action(command)) {
            action->setEnabled(view_->IsCommandEnabled(command));
        }
    }
}

bool CMainFrame::ExecuteCommand(int command)
{
    // The state may be stale when no menu has been opened lately, and the test below relies on it.
    UpdateCommandUI();
    QAction* action = Action(command);
    if (action == nullptr || !action->isEnabled()) {
        return false;
    }
    // trigger() runs OnCommand before it returns. True therefore means that the command was
    // started, not that it succeeded: an exit the document refuses still gives true.
    action->trigger();
    return true;
}

void CMainFrame::OnCommand(int command)
{
    switch (command) {
        case kCommandExit:
            // Goes through closeEvent, where the document can still refuse.
            close();
            break;
        case kCommandSaveAs:
        case kCommandCopyImage:
        case kCommandImportSettings:
        case kCommandExportSettings:
            view_->OnCommand(command);
            break;
        default:
            // Commands the window does not know itself also end here, so a new menu row needs a
            // receiver for this signal or a case above.
            emit applicationCommand(command);
            break;
    }
}

QString CMainFrame::PaneText(int paneId) const
{
    if (paneId == kMessagePane) {
        return messagePane_->text();
    }
    if (paneId == kImageSizePane) {
        return imageSizePane_->text();
    }
    // An unknown pane gives an empty string, and SetPaneText ignores one.
    return QString();
}

void CMainFrame::SetPaneText(int paneId, const QString& text)
{
    if (paneId == kMessagePane) {
        messagePane_->setText(text);
    } else if (paneId == kImageSizePane) {
        imageSizePane_->setText(text);
    }
}

bool CMainFrame::event(QEvent* event)
{
    // QMainWindow would show the tip with QStatusBar::showMessage, which hides the normal widgets,
    // the message pane among them. Returning true keeps the event from getting there.
    if (event->type() == QEvent::StatusTip) {
        // The prompt of the highlighted menu item, and the idle text when there is none.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        messagePane_->setText(tip.isEmpty() ? IdleMessage() : tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::SaveWindowPlacement()
{
    const Qt::WindowStates state = windowState();
    // For a maximised window normalGeometry() is the rectangle it returns to. It can be invalid
    // before the window has been shown, and the current geometry then stands in.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    CWindowPlacement placement;
    placement.left = normal.x();
    placement.top = normal.y();
    // One past the last pixel, unlike QRect::right(). A window at 100 that is 800 wide stores 900,
    // and loading takes 900 - 100 = 800; with right() it would lose a pixel at each save and
    // restore.
    placement.right = normal.x() + normal.width();
    placement.bottom = normal.y() + normal.height();
    // Stored with the rest, but RestoreWindowPlacement does not act on it.
    placement.iconic = state.testFlag(Qt::WindowMinimized) ? 1 : 0;
    // A full-screen window comes back maximised: the closest state a normal start offers.
    placement.maximized = (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 1 : 0;
    return placement.Save(store_);
}

int CMainFrame::TitleBarHeight() const
{
    // The distance from the frame's top to the client area's: 130 - 100 gives 30. It is 0 while
    // the window has no frame, as before it is first shown, and the style's own height is used
    // then.
    const int decoration = geometry().top() - frameGeometry().top();
    return decoration > 0 ? decoration : style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

void CMainFrame::RestoreWindowPlacement()
{
    const std::optional<CWindowPlacement> placement = CWindowPlacement::Load(store_);
    // With nothing saved, the size set at the end of the constructor stays.
    if (!placement) {
        return;
    }
    const QRect saved(placement->left, placement->top, placement->right - placement->left,
                      placement->bottom - placement->top);
    // A rectangle without area (values lost or never written) keeps the default size and place.
    if (saved.width() > 0 && saved.height() > 0) {
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens.append(screen->availableGeometry());
        }
        // The rectangle is set before the window state, so that a maximised window has a normal
        // size to return to.
        setGeometry(KeepTitleBarOnMonitor(saved, TitleBarHeight(), screens));
    }
    // The window never starts minimised.
    setWindowState(placement->maximized != 0 ? Qt::WindowMaximized : Qt::WindowNoState);
}

void CMainFrame::OnEndSession()
{
    for (QWidget* widget : findChildren<QWidget*>()) {
        // findChildren searches by Qt class, so it collects the widgets at any depth and the cast
        // picks out those that implement the interface.
        if (auto* receiver = dynamic_cast<CSaveStateReceiver*>(widget)) {
            receiver->SaveState();
        }
    }
    // destroyed_ is left alone, so if the window is closed afterwards OnDestroy still does its
    // full work.
    SaveWindowPlacement();
}

void CMainFrame::OnDestroy()
{
    if (destroyed_) {
        return;
    }
    // Set before the work, so that a call arriving while the steps below run returns at once.
    destroyed_ = true;
    // Open colour dialogs go first, so that their places are saved while everything exists.
    view_->Dialog()->CloseColorDialogs();
    CImageOutput::CleanUpTempPng(QGuiApplication::clipboard());
    // closeEvent calls this before it accepts, while the window is still up and its geometry can
    // be read.
    SaveWindowPlacement();
    view_->Dialog()->SaveLastExitValues();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Asked before anything is saved or cleaned up: a refusal leaves the window open with
    // OnDestroy not yet run.
    if (!document_.CanCloseFrame()) {
        event->ignore();
        return;
    }
    OnDestroy();
    event->accept();
}

}  // namespace vitrelle
