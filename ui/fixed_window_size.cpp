// SPDX-License-Identifier: MIT
#include "fixed_window_size.h"

#include <QWidget>

namespace vitrelle {

void FixWindowSize(QWidget* window, QSize size)
{
    window->setFixedSize(size);
    // Unless the buttons are named, the desktop chooses the title bar's buttons itself, and some
    // offer to maximise a window of fixed size, which then does nothing.
    const Qt::WindowFlags type = window->windowFlags() & Qt::WindowType_Mask;
    window->setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
}

}  // namespace vitrelle
