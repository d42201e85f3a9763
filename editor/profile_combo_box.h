// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>
#include <QLineEdit>

namespace vitrelle {

// The profile-name field (CFrameId::kProfileName): an editable list that tells its owner each time the
// list is about to open, so that the names can be read again from the store. Only a choice from
// the list selects an entry; typed text stays as typed.
class CProfileComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit CProfileComboBox(QWidget* parent = nullptr) : QComboBox(parent)
    {
        setEditable(true);
        // Qt's editable box selects, and reports as activated, the entry matching the typed text
        // (in any case) whenever editing finishes: on Enter, on leaving the box, even on opening
        // the list. A typed name must neither load a profile nor change its case.
        disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
        disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    }

    void showPopup() override
    {
        emit aboutToShowPopup();
        QComboBox::showPopup();
    }

signals:
    void aboutToShowPopup();
};

}  // namespace vitrelle
