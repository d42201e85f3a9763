// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/handles.h"

// Colour glyphs (emoji) in a single fill. Cairo paints a colour glyph in its own colours whatever
// the source, so a pass that must show only the glyphs' shape in its own fill (shadows, outlines)
// draws them through a mask of their coverage instead.
namespace vitrelle::gfx {

// Whether a run of `layout` is set in a font that has colour glyphs. Each font's answer is kept
// on the font, so asking again costs a walk over the layout's runs.
bool HasColourGlyphs(PangoLayout* layout);

// Paints the current source of `cr` through the shape of `layout` drawn at the current point:
// the glyphs' coverage, colour glyphs by their alpha alone. `ink` is the layout's ink rectangle
// (Pango units); the mask covers the whole device pixels around it.
void ShowLayoutShape(cairo_t* cr, PangoLayout* layout, const PangoRectangle& ink);

}  // namespace vitrelle::gfx
