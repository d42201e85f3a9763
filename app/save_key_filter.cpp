// SPDX-License-Identifier: MIT
#include "save_key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

namespace vitrelle {

CSaveKeyFilter::CSaveKeyFilter(std::function<void()> save, QObject* parent) : QObject(parent), save_(std::move(save)) {}

bool CSaveKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches its window once, then each widget on its way up: the window alone counts.
    if (event->type() == QEvent::KeyPress && qobject_cast<QWindow*>(watched) != nullptr) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Not while a modal window is open: the save dialog must not open again over itself.
        if (key->key() == Qt::Key_S && key->modifiers().testFlag(Qt::ControlModifier) &&
            QApplication::activeModalWidget() == nullptr && save_) {
            save_();
        }
    }
    return false;
}

}  // namespace vitrelle
