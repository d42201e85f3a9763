// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace vitrelle {

// Turns the copy key (Ctrl+C) in the main window into the copy-image command while the control
// with the focus has no text selected; with a selection the key copies the text as usual.
class CCopyKeyFilter : public QObject {
    Q_OBJECT

public:
    // `copy` carries out the command and says whether it ran (it does not without an image);
    // only then is the key used up.
    CCopyKeyFilter(QWidget* window, std::function<bool()> copy, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether `focus` shows selected text, whatever kind of control it is (text box, line edit,
    // editable combo or spin box).
    static bool HasSelectedText(const QWidget* focus);

private:
    QPointer<QWidget> window_;  // gone before the filter at the end of a run
    std::function<bool()> copy_;
};

}  // namespace vitrelle
