// SPDX-License-Identifier: MIT
#include "more_settings_dialog.h"

#include "dialog_builder.h"
#include "fixed_window_size.h"
#include "frame_dialog_template.h"

#include <QCoreApplication>
#include <QPushButton>

namespace vitrelle {

// Builds the window from its template and freezes it at the size it has once the controls are in
// place. Hiding instead of destroying keeps the controls and their contents for the next opening.
CMoreSettingsDialog::CMoreSettingsDialog(QWidget* editingDialog, const CDialogBuilder::CControlFactory& factory)
    : QDialog(editingDialog)
{
    const CDialogTemplate& dialogTemplate = MoreSettingsDialogTemplate();
    setObjectName(QString::number(dialogTemplate.id));
    setWindowTitle(QCoreApplication::translate("CMoreSettingsDialog", dialogTemplate.caption));
    // Non-modal, so the editing dialog stays usable while this window is open.
    setModal(false);
    CDialogBuilder::Build(dialogTemplate, this, factory);
    FixWindowSize(this, size());
    // The height's field has no label of its own: the canvas label names the width's.
    if (QWidget* height = FindControl<QWidget>(this, CFrameId::kCanvasHeight))
        height->setAccessibleName(QCoreApplication::translate("CMoreSettingsDialog", "キャンバスの高さ"));
    // The lookup may yield null; the window then simply has no button wired.
    if (auto* close = FindControl<QPushButton>(this, CFrameId::kMoreSettingsClose))
        connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

}  // namespace vitrelle
