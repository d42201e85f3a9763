// SPDX-License-Identifier: MIT
#pragma once

// Filling areas of a bitmap: the brushes (one colour, a gradient, a tiled picture; see gfx/brush.h)
// and one call for swatches and colour samples.
#include "colour_value.h"
#include "gfx/brush.h"
#include "image.h"

#include <memory>

namespace vitrelle {

// Paints `brush` over `rect` (pixels, unrotated, the brush's pattern in the bitmap's own frame) on
// `target`, blended over what is there. Does nothing for an invalid bitmap or brush.
void FillRectangle(CVLBitmap& target, const CVLBrush& brush, CVLRectF rect);

}  // namespace vitrelle
