#pragma once

#include <QComboBox>

namespace vitrelle {

// The profile-name field (control 1070): an editable list that tells its owner each time the
// list is about to open, so that the names can be read again from the store.
class CProfileComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit CProfileComboBox(QWidget* parent = nullptr) : QComboBox(parent) { setEditable(true); }

    void showPopup() override
    {
        emit aboutToShowPopup();
        QComboBox::showPopup();
    }

signals:
    void aboutToShowPopup();
};

}  // namespace vitrelle
