// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace vitrelle {

// Puts the controls of a dialog that Tab reaches into reading order: line by line from the top,
// each line from left to right. A control starts a new line unless it overlaps the first control
// of the current line vertically. Call it again after the dialog has moved its controls.
void ArrangeTabOrder(QWidget* host);

}  // namespace vitrelle
