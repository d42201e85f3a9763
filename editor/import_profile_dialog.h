// SPDX-License-Identifier: MIT
#pragma once

#include "export_file.h"
#include "profile_check_list_dialog.h"

#include <QString>

namespace vitrelle {

// The profile import dialog (dialog 328): lists the profiles of an export file, marking those that
// would overwrite a stored one, and writes the ticked ones into the store.
class CImportProfileDialog : public CProfileCheckListDialog {
    Q_OBJECT

public:
    CImportProfileDialog(CSettingsStore& store, CPrompts& prompts, QWidget* parent = nullptr);

    // Reads the export file at `path` and lists its profiles, all ticked. When the file cannot be
    // opened or read, tells the user and returns false; the list stays empty.
    bool ReadExportFile(const QString& path);
    const CImportProfileItems& Items() const { return items_; }

public slots:
    // "インポート": writes every item whose text is ticked, in file order.
    void accept() override;

private:
    CImportProfileItems items_;
};

}  // namespace vitrelle
