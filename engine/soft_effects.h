// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/bitmap.h"
#include "gfx/graphics.h"
#include "gfx/layout_cache.h"
#include "passes.h"

#include <memory>

namespace vitrelle {

// Blurred shadows and the glow are drawn on a transparent layer of the canvas's size with the
// canvas's transform, blurred in device space and drawn over the canvas.
struct CVLCanvasFrame {
    std::shared_ptr<CVLBitmap> canvas;
    std::shared_ptr<CLayoutCache> layouts;
    float originX = 0;
    float originY = 0;
    float rotation = 0;
    float aspect = 1;
};

// A stored blur radius as drawn: within 0 to CVLExtraParams::kMaxBlurRadius.
int UsableBlurRadius(std::int32_t radius);

// `extents` (the outlines' and the hard shadows' reach) grown by how far the blurred shadows and
// the glow reach; unchanged when neither is asked for.
DecorationExtents AddBlurReach(const CVLParams& params, DecorationExtents extents);

// Shadow `kind` (1 or 2): with no blur as DrawFillPass draws it on `g`, otherwise blurred.
void DrawShadowPass(CVLGraphics& g, const CVLCanvasFrame& frame, CVLParams& params, const CVLTextBlock& block,
                    int kind);

// The glow, when the record has one: the glyphs' shapes and the style's outlines in the glow
// colour, blurred by the glow radius, spread (CLayerColour) and drawn over the canvas.
void DrawGlowPass(const CVLCanvasFrame& frame, const CVLParams& params, const CVLTextBlock& block);

}  // namespace vitrelle
