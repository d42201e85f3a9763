// SPDX-License-Identifier: MIT
#pragma once

#include "editor_context.h"

#include <QWidget>

namespace vitrelle {

class CVitrelleFrameDialog;

// The main window's central widget: it holds the editing dialog and keeps it at its full size.
class CVitrelleView : public QWidget {
    Q_OBJECT

public:
    explicit CVitrelleView(const CEditorContext& context, QWidget* parent = nullptr);

    CVitrelleFrameDialog* Dialog() const { return dialog_; }

    // Whether the main window may close, as the dialog answers.
    bool ConfirmClose() const;
    // Save and copy work only while the preview holds an image; the other commands always.
    bool IsCommandEnabled(int command) const;
    // Runs the profile export or import, or hands a save or copy command on to the dialog.
    void OnCommand(int command);

    // The template's size, so that a window opened without a saved placement shows the whole dialog.
    QSize sizeHint() const override;

signals:
    // A save or copy command for the dialog's operations.
    void dialogCommand(int command);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CEditorContext context_;
    CVitrelleFrameDialog* dialog_;
    QSize templateSize_;
};

}  // namespace vitrelle
