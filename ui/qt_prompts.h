// SPDX-License-Identifier: MIT
#pragma once

#include "prompts.h"

namespace vitrelle {

// The prompts as the user sees them: Qt message boxes and file dialogs, the desktop's browser.
class CQtPrompts : public CPrompts {
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    CAnswer Ask(QWidget* parent, const QString& text, CQuestion buttons) override;
    std::optional<QString> ChooseSaveFile(QWidget* parent, const CFileChoice& choice) override;
    std::optional<QString> ChooseOpenFile(QWidget* parent, const CFileChoice& choice) override;
    bool OpenUrl(const QUrl& url) override;
};

}  // namespace vitrelle
