#pragma once

#include <QDialog>

namespace vitrelle {

// The settings-removal dialog (dialog 329): whether every setting is deleted when the program ends.
class CUnregisterDialog : public QDialog {
    Q_OBJECT

public:
    explicit CUnregisterDialog(QWidget* parent = nullptr);

    // The dialog's field: shown in check box 1147 when set, taken from it only by OK.
    bool RemoveOnExit() const { return removeOnExit_; }
    void SetRemoveOnExit(bool remove);

public slots:
    void accept() override;

private:
    bool removeOnExit_ = false;
};

}  // namespace vitrelle
