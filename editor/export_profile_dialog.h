// SPDX-License-Identifier: MIT
#pragma once

#include "profile_check_list_dialog.h"

namespace vitrelle {

// The profile export dialog (dialog 327): the user ticks the profiles to write and chooses the file.
class CExportProfileDialog : public CProfileCheckListDialog {
    Q_OBJECT

public:
    // Lists every profile of the store, all ticked.
    CExportProfileDialog(CSettingsStore& store, CPrompts& prompts, QWidget* parent = nullptr);

public slots:
    // "出力ファイルを指定": asks for the file and writes the ticked profiles to it.
    void accept() override;
};

}  // namespace vitrelle
