// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>

namespace vitrelle {

// Turns Ctrl+S in any window of the program into the save command (Shift and Alt do not matter),
// and lets the key go on to the window as usual.
class CSaveKeyFilter : public QObject {
    Q_OBJECT

public:
    explicit CSaveKeyFilter(std::function<void()> save, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> save_;
};

}  // namespace vitrelle
