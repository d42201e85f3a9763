// SPDX-License-Identifier: MIT
#include "more_settings_dialog.h"

#include "dialog_builder.h"
#include "fixed_window_size.h"
#include "frame_dialog_template.h"

#include <QPushButton>

namespace vitrelle {

CMoreSettingsDialog::CMoreSettingsDialog(QWidget* editingDialog, const CDialogBuilder::CControlFactory& factory)
    : QDialog(editingDialog)
{
    const CDialogTemplate& dialogTemplate = MoreSettingsDialogTemplate();
    setObjectName(QString::number(dialogTemplate.id));
    setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    setModal(false);
    CDialogBuilder::Build(dialogTemplate, this, factory);
    FixWindowSize(this, size());
    if (auto* close = FindControl<QPushButton>(this, CFrameId::kMoreSettingsClose))
        connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

}  // namespace vitrelle
