// SPDX-License-Identifier: MIT
#pragma once

#include "editor_context.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

class QAction;
class QLabel;

namespace vitrelle {

class CSettingsStore;
class CVitrelleDoc;
class CVitrelleView;

// The main window: menu 128, the status bar with the message pane and the image size pane, the
// view holding the editing dialog, and the window placement kept in the "Frame" section.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kMenuId = 128;
    static constexpr int kStatusBarId = 59393;
    static constexpr int kMessagePane = 0;
    static constexpr int kImageSizePane = 101;

    CMainFrame(CSettingsStore& store, CVitrelleDoc& document, const CEditorContext& context, QWidget* parent = nullptr);

    CVitrelleView* View() const { return view_; }
    // The menu action of a command, or nullptr when the menu has no such item (any more).
    QAction* Action(int command) const;
    // Deletes a command's item from the menu.
    void RemoveMenuCommand(int command);
    // Refreshes the enabled state of the commands whose availability changes.
    void UpdateCommandUI();
    // Carries out a command as the menu would: only while it is enabled. True when it ran.
    bool ExecuteCommand(int command);

    QString PaneText(int paneId) const;

    bool SaveWindowPlacement();
    // Restores the saved placement, once, before the window is first shown.
    void RestoreWindowPlacement();
    // The end of the desktop session: every window with settings saves them, then the placement.
    void OnEndSession();
    // What goes with the window when it closes: the placement, then the dialog's last-used values.
    // Runs once, however often it is called.
    void OnDestroy();

public slots:
    void SetPaneText(int paneId, const QString& text);

signals:
    // A command the application object carries out (about box, home page, settings removal).
    void applicationCommand(int command);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenu();
    void CreateShortcuts();
    void CreateStatusBar();
    void OnCommand(int command);
    int TitleBarHeight() const;

    CSettingsStore& store_;
    CVitrelleDoc& document_;
    CVitrelleView* view_ = nullptr;
    QHash<int, QAction*> actions_;
    QLabel* messagePane_ = nullptr;
    QLabel* imageSizePane_ = nullptr;
    bool destroyed_ = false;
};

}  // namespace vitrelle
