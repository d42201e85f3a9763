// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/font.h"
#include "gfx/graphics.h"
#include "gfx/string_format.h"
#include "params.h"

#include <string>
#include <vector>

namespace vitrelle {

// Pixels that decorations may reach beyond the text block on each side, before rotation.
struct DecorationExtents {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

DecorationExtents ComputeDecorationExtents(const CVLParams& params);

// The measured block of lines the passes draw, in the text frame (after the world transform).
// Horizontal writing: lines stacked downwards from (x0, y0), `step` apart. Vertical writing:
// columns from the block's right edge xR leftwards, `step` apart, each from y0 down.
struct CVLTextBlock {
    std::vector<std::u16string> lines;
    CVLFontPtr font;
    CVLStringFormat format;
    bool vertical = false;
    float maxW = 0;  // widest line, or thickest column
    float maxH = 0;  // tallest line, or longest column
    float step = 0;  // line or column pitch
    float H = 0;     // block height
    float Wu = 0;    // unscaled block width (vertical writing)
    float x0 = 0;    // left edge (horizontal) or right edge xR (vertical)
    float y0 = 0;

    int LineCount() const { return static_cast<int>(lines.size()); }
    // Where line j's layout rectangle (0, 0, maxW, maxH) starts.
    CVLPointF LineOrigin(int j) const;
};

// The text hint used for every line of every pass of a record.
CVLTextHint ChooseTextHint(const CVLParams& params);

// Draws every line with one fill: kind 0 the glyph fill, 1 shadow 1, 2 shadow 2.
void DrawFillPass(CVLGraphics& g, CVLParams& params, const CVLTextBlock& block, int kind);
// The widest outline drawn, in pixels: a record asking for more renders no image.
inline constexpr float kMaxOutlineWidth = 100.0f;
// The widest round outline: its cost follows the canvas's pixels, not the width.
inline constexpr float kMaxRoundOutlineWidth = 512.0f;
// The widest outline 1 (`second` false) or outline 2 of the record may be: a round outline
// kMaxRoundOutlineWidth, a square one kMaxOutlineWidth; and since a square outline 2's copies
// span both widths, outline 1 under it kMaxOutlineWidth too.
inline float OutlineWidthLimit(const CVLParams& p, bool second)
{
    const bool round1 = p.extra.outlineJoin == CVLExtraParams::kJoinRound;
    const bool round2 = p.extra.outline2Join == CVLExtraParams::kJoinRound;
    if (second)
        return round2 ? kMaxRoundOutlineWidth : kMaxOutlineWidth;
    const bool squareSecondSpansIt = p.style == CVLParams::kOutline2 && !round2;
    return round1 && !squareSecondSpansIt ? kMaxRoundOutlineWidth : kMaxOutlineWidth;
}

// The offsets of outline 1's copies in the scaled frame: a one-pixel grid over the square of
// width w; and outline 2's, the ring between outline 1's square and the larger one.
std::vector<CVLPointF> OutlineOffsets(float w, float aspect);
std::vector<CVLPointF> Outline2Offsets(float w1, float w2, float aspect);
// Outline 1: copies of every line on a one-pixel grid filling the square of the outline width,
// or with the round join every point within the width of the ink.
void DrawOutlinePass(CVLGraphics& g, const CVLParams& params, const CVLTextBlock& block);
// Outline 2: copies on the square ring between outline 1's square and the larger one, or with
// the round join every point within both widths of the ink.
void DrawOutline2Pass(CVLGraphics& g, const CVLParams& params, const CVLTextBlock& block);

}  // namespace vitrelle
