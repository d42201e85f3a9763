// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace vitrelle {

// Fits a colour dialog built from its template to the pickers' fixed pixel sizes: the area becomes
// exactly 240 x 241 and the strip 241 high, the controls below them move down by what the area
// grew, those on the right move and widen by what it grew in width, and the texture controls (when
// the dialog has them) take the place of the colour controls. Controls a dialog lacks are skipped.
void LayOutColorDialog(QWidget* dialog);

}  // namespace vitrelle
