// SPDX-License-Identifier: MIT
#pragma once

#include "colour_value.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

namespace vitrelle {

class CColorValueEditor;
class CSampleCtrl;
class CSettingsStore;
struct CDialogTemplate;

// What both modeless colour dialogs share: a tool window built from its template with the pickers
// and a sample in place of their placeholders, the colour controls kept in step, Escape and the
// close box to close it, and its place remembered per title relative to the main window. It
// deletes itself once closed; `closed` tells the host to forget it.
class CColorDialogBase : public QDialog {
    Q_OBJECT

public:
    ~CColorDialogBase() override;

    const QString& Title() const { return title_; }

    // Places the window from the position saved for its title, or the first time at the top-right
    // corner of the main window's client area (null: the parent's window). The position is saved
    // into `store` when the dialog closes, so the store must outlive it. The caller then shows it.
    void OpenAndPlace(CSettingsStore* store, QWidget* mainWindow = nullptr);

    // The sample's checkerboard: `first` in the top-left and bottom-right cells, `second` in the
    // others (the preview background's base and cell colours).
    void MakeCheckerBrush(ARGB first, ARGB second);

    CColorValueEditor* Editor() const { return editor_; }

    // Paints the sample again, for a change it is not told of: the writing direction of the
    // record its fill belongs to turns a gradient.
    void RepaintSample();

signals:
    // The window is closing; the dialog deletes itself right after. A dialog deleted with its
    // parent reports it from its destructor, so a host that listens must not be that parent.
    void closed();

protected:
    using CSampleFactory = std::function<CSampleCtrl*(QWidget* parent)>;

    // Builds the controls of `dialogTemplate` at their fitted pixel places, with `makeSample`
    // making the sample; the caption becomes `title`.
    CColorDialogBase(const QString& title, const CDialogTemplate& dialogTemplate, const CSampleFactory& makeSample,
                     QWidget* parent);

    CSampleCtrl* SampleBase() const { return sample_; }
    // Shows or hides, and enables or disables, one control.
    void ShowControl(int id, bool show);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Finish();
    void NameControls();

    QString title_;
    CSampleCtrl* sample_ = nullptr;
    CColorValueEditor* editor_ = nullptr;
    CSettingsStore* store_ = nullptr;
    QPointer<QWidget> mainWindow_;
    bool finished_ = false;
    bool placeWhenShown_ = false;
};

}  // namespace vitrelle
