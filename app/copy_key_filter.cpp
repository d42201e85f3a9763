// SPDX-License-Identifier: MIT
#include "copy_key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace vitrelle {

CCopyKeyFilter::CCopyKeyFilter(QWidget* window, std::function<bool()> copy, QObject* parent)
    : QObject(parent), window_(window), copy_(std::move(copy))
{
}

bool CCopyKeyFilter::HasSelectedText(const QWidget* focus)
{
    // Every text control answers the input method's question, which covers them all at once.
    return focus != nullptr && !focus->inputMethodQuery(Qt::ImCurrentSelection).toString().isEmpty();
}

bool CCopyKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The key reaches the window before the control with the focus: a used-up key goes no further.
    if (event->type() != QEvent::KeyPress || window_ == nullptr || watched != window_->windowHandle())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Copy) || QApplication::activeModalWidget() != nullptr || !copy_)
        return false;
    if (HasSelectedText(window_->focusWidget()))
        return false;
    return copy_();
}

}  // namespace vitrelle
