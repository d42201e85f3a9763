// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace vitrelle {

// The window of the settings beyond the classic ones (letter spacing so far), opened by the
// editing dialog's 詳細設定 button. It is a child of the editing dialog, which binds its controls
// to the record like its own; closing it only hides it.
class CMoreSettingsDialog : public QDialog {
public:
    explicit CMoreSettingsDialog(QWidget* editingDialog);
};

}  // namespace vitrelle
