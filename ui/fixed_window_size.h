// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

class QWidget;

namespace vitrelle {

// Gives a window that never changes its size that size, and a title bar with only the close
// button: nothing to maximise, as the window's own type does not minimise either. Call it before
// the window is first shown.
void FixWindowSize(QWidget* window, QSize size);

}  // namespace vitrelle
