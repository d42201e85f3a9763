// SPDX-License-Identifier: MIT
#pragma once

#include "dialog_builder.h"

#include <QDialog>

namespace vitrelle {

// The window of the settings beyond the classic ones (layout, soft shadows, the glow), opened by the
// editing dialog's 詳細設定 button. It is a child of the editing dialog, which binds its controls
// to the record like its own; closing it only hides it.
class CMoreSettingsDialog : public QDialog {
public:
    // `factory` makes the controls of its own kind (the colour swatch), as for the editing dialog.
    explicit CMoreSettingsDialog(QWidget* editingDialog, const CDialogBuilder::CControlFactory& factory = {});
};

}  // namespace vitrelle
