// SPDX-License-Identifier: MIT
#pragma once

namespace vitrelle {

// Qt's raster painting hands a long run of spans (a translucent line along a scroll bar, a fill
// down the preview) to the global thread pool in pieces, one per helper thread, and waits for
// every piece. On a busy machine each repaint then waits until the last of those helpers has
// been scheduled, several times per keystroke. With one helper a run costs one wake-up.
// Called once after the QApplication is made; nothing of ours runs on the global pool.
void LimitPaintHelpers();

}  // namespace vitrelle
