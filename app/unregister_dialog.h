// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace vitrelle {

// The settings-removal dialog (dialog 329): whether every setting is deleted when the program ends.
class CUnregisterDialog : public QDialog {
    Q_OBJECT

public:
    // The check box that asks for the removal.
    static constexpr int kRemoveOnExitBox = 1147;

    explicit CUnregisterDialog(QWidget* parent = nullptr);

    // The dialog's field: shown in the check box when set, taken from it only by OK.
    bool RemoveOnExit() const { return removeOnExit_; }
    void SetRemoveOnExit(bool remove);

public slots:
    void accept() override;

private:
    bool removeOnExit_ = false;
};

}  // namespace vitrelle
