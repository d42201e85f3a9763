// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <string>

class QWidget;

namespace vitrelle {

class CSettingsStore;

// Where the colour dialogs appear: each title keeps its place in the store's "XColorDialog"
// section ("<title>Init", "<title>X", "<title>Y"), relative to the main window, so that a dialog
// comes back at the same place beside the main window, also after a restart.
class CColorDialogPlacement {
public:
    // The first time a title is opened its dialog goes to the top-right corner of the main
    // window's client area; afterwards to its saved place, kept reachable on a screen. Nothing moves
    // while the main window is minimised.
    static void Place(const CSettingsStore& store, const QString& title, QWidget* dialog, const QWidget* mainWindow);
    // Saves the dialog's place relative to the main window; nothing without a main window or while
    // it is minimised. True when the values were written.
    static bool Save(CSettingsStore& store, const QString& title, const QWidget* dialog, const QWidget* mainWindow);

    // A window frame moved so that it can be reached: one that lies on no screen goes onto the
    // nearest one; one whose top lies more than `allowance` pixels above the top of the screen
    // nearest its top-left corner comes down to that top. `screens` are the screens' rectangles.
    static QRect KeepOnScreen(const QRect& frame, int allowance, const QList<QRect>& screens);

    static std::u16string ValueName(const QString& title, const char16_t* suffix);
};

}  // namespace vitrelle
