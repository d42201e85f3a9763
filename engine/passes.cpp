// SPDX-License-Identifier: MIT
#include "passes.h"

#include "soft_effects.h"

#include <cmath>

namespace vitrelle {

namespace {

void AddOffset(DecorationExtents& e, float x, float y)
{
    if (x > 0)
        e.right += x;
    else if (x < 0)
        e.left += -x;
    if (y > 0)
        e.bottom += y;
    else if (y < 0)
        e.top += -y;
}

// Saves the graphics state for one line and restores it when the line is drawn.
class CLineScope {
public:
    explicit CLineScope(CVLGraphics& g) : g_(g), state_(g.Save()) {}
    ~CLineScope() { g_.Restore(state_); }
    CLineScope(const CLineScope&) = delete;
    CLineScope& operator=(const CLineScope&) = delete;

private:
    CVLGraphics& g_;
    int state_;
};

}  // namespace

DecorationExtents ComputeDecorationExtents(const CVLParams& p)
{
    float e = 0;
    if (p.style == CVLParams::kOutline || p.style == CVLParams::kOutline2)
        e = std::fabs(p.outlineWidth);
    if (p.style == CVLParams::kOutline2)
        e += std::fabs(p.outline2Width);
    DecorationExtents extents{e, e, e, e};
    if (p.style == CVLParams::kShadow || p.style == CVLParams::kShadow2)
        AddOffset(extents, p.shadowOffsetX, p.shadowOffsetY);
    if (p.style == CVLParams::kShadow2)
        AddOffset(extents, p.shadow2OffsetX, p.shadow2OffsetY);
    return AddBlurReach(p, extents);
}

CVLPointF CVLTextBlock::LineOrigin(int j) const
{
    if (vertical)
        return {x0 - (float(j) * step + maxW), y0};
    return {x0, y0 + float(j) * step};
}

CVLTextHint ChooseTextHint(const CVLParams& p)
{
    if (!p.canvasFill.alphaAllowed || p.canvasFill.IsOpaque())
        return CVLTextHint::ClearTypeGridFit;
    return p.quality == 1 ? CVLTextHint::AntiAlias : CVLTextHint::AntiAliasGridFit;
}

void DrawFillPass(CVLGraphics& g, CVLParams& p, const CVLTextBlock& block, int kind)
{
    CVLBrushInfo& fill = kind == 1 ? p.shadowFill : kind == 2 ? p.shadow2Fill : p.textFill;
    for (int j = 0; j < block.LineCount(); ++j) {
        CLineScope scope(g);
        g.SetTextRenderingHint(ChooseTextHint(p));
        const CVLPointF origin = block.LineOrigin(j);
        g.TranslateTransform(origin.x, origin.y);
        if (kind == 1)
            g.TranslateTransform(p.shadowOffsetX / p.aspect, p.shadowOffsetY);
        else if (kind == 2)
            g.TranslateTransform(p.shadow2OffsetX / p.aspect, p.shadow2OffsetY);

        CVLBrush brush;
        if (fill.UsesLineRect())
            brush = fill.CreateBrush({block.maxW, block.maxH}, {0, 0}, p.aspect);
        else if (block.vertical && fill.fillType == CVLBrushInfo::kGradient)
            // A gradient does not repeat: its box is the block itself, right edge and all.
            brush =
                fill.CreateBrush({block.Wu, block.maxH}, {float(j) * block.step + block.maxW - block.Wu, 0}, p.aspect);
        else if (block.vertical)
            // The pattern starts at the block's right edge and runs on leftwards across columns.
            brush = fill.CreateBrush({block.Wu, block.maxH}, {float(j) * block.step + block.maxW, 0}, p.aspect);
        else
            brush = fill.CreateBrush({block.maxW, block.H}, {0, -float(j) * block.step}, p.aspect);
        // The glyph fill paints colour glyphs (emoji) in their own colours, so a gradient or
        // texture fill does not recolour them; a shadow shows only their shape in its fill.
        g.DrawString(block.lines[j], *block.font, {0, 0, block.maxW, block.maxH}, block.format, brush,
                     kind == 0 ? CVLColourGlyphs::OwnColours : CVLColourGlyphs::Shape);
    }
}

// The copies are collected first and drawn in one call, which may combine them (see
// CVLGraphics::DrawStringCopies); the offsets and their order are the one-by-one drawing's.
std::vector<CVLPointF> OutlineOffsets(float w, float a)
{
    std::vector<CVLPointF> offsets;
    // A step of 1 / a in the scaled frame is one canvas pixel.
    for (float dx = -(w / a); dx < 1.0f / a + w / a; dx += 1.0f / a)
        for (float dy = -w; dy < w + 1.0f; dy += 1.0f)
            offsets.push_back({dx, dy});
    return offsets;
}

std::vector<CVLPointF> Outline2Offsets(float w1, float w2, float a)
{
    const float L = w1 + w2;
    std::vector<CVLPointF> offsets;
    for (float dx = -(L / a); dx < 1.0f / a + L / a; dx += 1.0f / a)
        for (float dy = -L; dy < L + 1.0f; dy += 1.0f) {
            const bool insideOutline1 = -(w1 / a) <= dx && dx <= w1 / a && -w1 <= dy && dy <= w1;
            if (!insideOutline1)
                offsets.push_back({dx, dy});
        }
    return offsets;
}

namespace {

void DrawCopiesOfEveryLine(CVLGraphics& g, const CVLParams& p, const CVLTextBlock& block, ARGB color,
                           const std::vector<CVLPointF>& offsets)
{
    for (int j = 0; j < block.LineCount(); ++j) {
        CLineScope scope(g);
        g.SetTextRenderingHint(ChooseTextHint(p));
        const CVLPointF origin = block.LineOrigin(j);
        g.TranslateTransform(origin.x, origin.y);
        g.DrawStringCopies(block.lines[j], *block.font, {0, 0, block.maxW, block.maxH}, block.format, color, offsets);
    }
}

// Every line's ink grown by `reach` canvas pixels, in one step for the whole block.
void DrawRoundOutlineOfBlock(CVLGraphics& g, const CVLParams& p, const CVLTextBlock& block, ARGB color, float reach)
{
    CLineScope scope(g);
    g.SetTextRenderingHint(ChooseTextHint(p));
    std::vector<CVLPlacedLine> lines;
    for (int j = 0; j < block.LineCount(); ++j) {
        const CVLPointF origin = block.LineOrigin(j);
        lines.push_back({block.lines[std::size_t(j)], {origin.x, origin.y, block.maxW, block.maxH}});
    }
    g.DrawRoundOutline(lines, *block.font, block.format, color, reach);
}

}  // namespace

void DrawOutlinePass(CVLGraphics& g, const CVLParams& p, const CVLTextBlock& block)
{
    const ARGB color = p.outlineAlphaAllowed ? p.outlineColor : WithOpaqueAlpha(p.outlineColor);
    if (p.extra.outlineJoin == CVLExtraParams::kJoinRound)
        return DrawRoundOutlineOfBlock(g, p, block, color, p.outlineWidth);
    DrawCopiesOfEveryLine(g, p, block, color, OutlineOffsets(p.outlineWidth, p.aspect));
}

void DrawOutline2Pass(CVLGraphics& g, const CVLParams& p, const CVLTextBlock& block)
{
    const ARGB color = p.outline2AlphaAllowed ? p.outline2Color : WithOpaqueAlpha(p.outline2Color);
    // Round, outline 2 covers everything within both widths; outline 1 is drawn over it.
    if (p.extra.outline2Join == CVLExtraParams::kJoinRound)
        return DrawRoundOutlineOfBlock(g, p, block, color, p.outlineWidth + p.outline2Width);
    DrawCopiesOfEveryLine(g, p, block, color, Outline2Offsets(p.outlineWidth, p.outline2Width, p.aspect));
}

}  // namespace vitrelle
